#pragma once
#include <cstddef>
#include <functional>
#include <string>

namespace velmo {

struct MailAddress;

// One party of a thread, as the thread's stored participant list gives it. The search field
// completes senders from these, so they sit here, below the values that carry them.
struct Participant {
    std::string name{};  // empty when the address carried none
    std::string email{};

    // A stored address without a name gives an empty name, and an empty name gives none back.
    [[nodiscard]] static Participant from(const MailAddress& address);
    [[nodiscard]] MailAddress mailAddress() const;

    // The name, or the address when there is no name.
    [[nodiscard]] const std::string& displayName() const noexcept { return name.empty() ? email : name; }
    // The first word of the name; without one the address's first piece before an "@" (normally
    // the local part); failing that the whole address.
    [[nodiscard]] std::string shortName() const;

    bool operator==(const Participant&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::Participant> {
    std::size_t operator()(const velmo::Participant& participant) const noexcept;
};
