#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace velmo {

// What the list column shows: rows, or one full-size state.
struct ListContent {
    struct Empty {
        std::string title;
        std::optional<std::string> detail{};
        bool operator==(const Empty&) const = default;
    };
    enum class State { waiting, firstSync, failed, threads, searchPrompt };

    std::variant<Empty, State> value;

    [[nodiscard]] static ListContent empty(std::string title, std::optional<std::string> detail = std::nullopt) {
        return {Empty{std::move(title), std::move(detail)}};
    }
    [[nodiscard]] static ListContent waiting() { return {State::waiting}; }
    [[nodiscard]] static ListContent firstSync() { return {State::firstSync}; }
    [[nodiscard]] static ListContent failed() { return {State::failed}; }
    [[nodiscard]] static ListContent threads() { return {State::threads}; }
    [[nodiscard]] static ListContent searchPrompt() { return {State::searchPrompt}; }

    bool operator==(const ListContent&) const = default;
};

// The words of an empty list.
struct ListEmptyTexts {
    std::string title;
    std::optional<std::string> detail{};
    bool operator==(const ListEmptyTexts&) const = default;
};

// What the empty inbox offers when the mailbox holds mail elsewhere.
enum class EmptyStateAction { showAllMail, chooseInboxLabels };

// "Show All mail", "Choose inbox labels".
[[nodiscard]] std::string_view title(EmptyStateAction action) noexcept;

}  // namespace velmo
