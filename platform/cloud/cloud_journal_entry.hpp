#pragma once
// One entry of a computer's journal in the folder cloud: a zone made, a record saved or a record
// deleted, one file each. Every computer reads every journal, so the decoder takes any bytes.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cloud/cloud_database.hpp"

namespace velmo {

// Whether no object or array in the JSON text nests deeper than `limit`, counted without parsing so
// that a deep text costs no recursion.
[[nodiscard]] bool jsonNestsWithin(std::string_view bytes, int limit) noexcept;

struct CloudJournalEntry {
    // Deeper JSON than this is refused before it is parsed.
    static constexpr int kMaxDepth = 16;

    enum class Kind { zone, save, remove };
    Kind kind = Kind::save;
    std::string zone;
    // The saved record (its tag left empty: the fold gives tags), for a save.
    CloudRecord record;
    // The deleted record's name, and how far the deleting computer had read each journal: a
    // deletion removes only the saves it had seen.
    std::string name;
    CloudChangeToken seen;

    bool operator==(const CloudJournalEntry&) const = default;

    [[nodiscard]] std::string encoded() const;
    // The entry, or none with why in `problem` (a reason, never the bytes): not JSON, nested past
    // kMaxDepth, a value of the wrong type, a number that is not finite or a name that is unsafe.
    [[nodiscard]] static std::optional<CloudJournalEntry> decoded(std::string_view bytes, std::string* problem = nullptr);

    // A zone, record or field name the journal accepts: 1 to 250 bytes of UTF-8 without "/", NUL or
    // other control characters, and neither "." nor "..".
    [[nodiscard]] static bool isSafeName(std::string_view name) noexcept;
};

}  // namespace velmo
