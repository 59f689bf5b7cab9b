#pragma once
#include <string>

namespace velmo {

// One label of the remote mailbox as the provider lists it.
struct RemoteLabel {
    std::string id{};
    std::string name{};  // the full display name, "Parent/Child" for a nested label
    bool isSystem = false;

    bool operator==(const RemoteLabel&) const = default;
};

}  // namespace velmo
