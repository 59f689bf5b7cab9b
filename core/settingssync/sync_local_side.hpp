#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmo {

// The local state of this device as the reconciler sees it: the documents it holds now and their
// values, and the one way to change them. Every operation may throw, which ends the reconcile.
class SyncLocalSide {
public:
    virtual ~SyncLocalSide() = default;

    // The documents held now, in the order in which their pending values are applied.
    [[nodiscard]] virtual std::vector<std::string> documentNames() = 0;
    // The current value of every entry that has one; a missing key has no value.
    [[nodiscard]] virtual std::map<std::string, std::string> localValues(const std::string& document) = 0;
    // Makes the local state hold the value (none: delete) for the entry; true ends its pending
    // state, false keeps it pending so that a later round offers it again.
    virtual bool apply(const std::optional<std::string>& value, const std::string& entry, const std::string& document) = 0;
};

}  // namespace velmo
