#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace velmo {

// The place a writing note belongs to: one thread of one account, one space, or one account.
struct WritingNoteLevel {
    // From the most specific level to the broadest; ordered so.
    enum class Kind : std::uint8_t { thread = 0, space = 1, account = 2 };
    static constexpr std::array allKinds{Kind::thread, Kind::space, Kind::account};
    // 0, 1 or 2; any other number is no kind.
    [[nodiscard]] static std::optional<Kind> kindFromRaw(int raw) noexcept;

    struct Thread {
        std::string accountID;
        std::string thread;
        bool operator==(const Thread&) const = default;
    };
    struct Space {
        std::string spaceID;
        bool operator==(const Space&) const = default;
    };
    struct Account {
        std::string accountID;
        bool operator==(const Account&) const = default;
    };
    // In the order of Kind.
    std::variant<Thread, Space, Account> value;

    [[nodiscard]] static WritingNoteLevel thread(std::string accountID, std::string thread);
    [[nodiscard]] static WritingNoteLevel space(std::string spaceID);
    [[nodiscard]] static WritingNoteLevel account(std::string accountID);

    [[nodiscard]] Kind kind() const noexcept { return static_cast<Kind>(value.index()); }

    bool operator==(const WritingNoteLevel&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::WritingNoteLevel> {
    std::size_t operator()(const velmo::WritingNoteLevel& level) const noexcept;
};
