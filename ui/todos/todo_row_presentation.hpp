#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// What one to-do row shows, and how it is spoken.
struct TodoRowPresentation {
    // The texts that say the linked mail is not here, shown in place of a sender and subject.
    static constexpr std::string_view kMailNoLongerHere = "Mail no longer here";
    static constexpr std::string_view kMailNotHereYet = "Mail not on this computer yet";

    std::string title{};
    // The due day, and the time when there is one; none without a due day.
    std::optional<std::string> when{};
    // The due day lies before today and the to-do is neither done nor deleted.
    bool isOverdue = false;
    // The linked mail's sender and subject, or one of the missing-mail texts; none unlinked.
    std::optional<std::string> source{};
    bool sourceIsMissing = false;
    bool isUnread = false;
    bool isDone = false;
    // At most two names of the thread's spaces; `moreSpaces` counts the named ones beyond them.
    std::vector<std::string> spaces{};
    std::int64_t moreSpaces = 0;
    // Done steps of all steps, as "2/5"; none without steps.
    std::optional<std::string> steps{};

    // The row's spoken description: "To-do", the title, the due text, the steps as "2 of 5 steps
    // done", the source ("from " and it, a missing-mail text as it stands), "unread mail", and
    // "done" or "open", joined with ", ". What is overdue and the spaces are not spoken.
    [[nodiscard]] std::string accessibilityLabel() const;

    bool operator==(const TodoRowPresentation&) const = default;
};

// A row's space fields from the thread's space ids in display order: ids without a name (or with
// an empty one) are left out; of three or more names the first two and the count of the rest.
struct TodoRowSpaces {
    std::vector<std::string> spaces{};
    std::int64_t moreSpaces = 0;

    [[nodiscard]] static TodoRowSpaces of(const std::vector<std::string>& spaceIDs,
                                          const std::map<std::string, std::string>& spaceNames);

    bool operator==(const TodoRowSpaces&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::TodoRowPresentation> {
    std::size_t operator()(const velmo::TodoRowPresentation& presentation) const noexcept;
};
