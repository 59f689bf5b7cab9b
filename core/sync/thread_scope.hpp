#pragma once
#include <cstdint>
#include <string>
#include <variant>

namespace velmo {

// Which threads a listing covers.
struct ThreadScope {
    // Threads carrying the label.
    struct Label {
        std::string labelID{};
        bool operator==(const Label&) const = default;
    };
    // Threads with mail newer than that many days.
    struct Recent {
        std::int64_t days = 0;
        bool operator==(const Recent&) const = default;
    };
    // Every thread of the mailbox.
    struct All {
        bool operator==(const All&) const = default;
    };
    // Threads carrying the mailbox's inbox label.
    struct Inbox {
        bool operator==(const Inbox&) const = default;
    };

    // Spelled out: g++ 12 cannot default-construct a variant of nested types whose member
    // initializers it has not yet seen.
    std::variant<Label, Recent, All, Inbox> value = Label{};

    bool operator==(const ThreadScope&) const = default;
};

}  // namespace velmo
