#pragma once
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace velmo {

// What the writer asked the writing help for: the input of prompt assembly.
struct AssistOperation {
    // Alternative wordings of the draft, or of the selected passage of it.
    struct Rewrite {
        std::string draft{};
        std::optional<std::string> selection{};
        std::optional<std::string> instruction{};
        bool operator==(const Rewrite&) const = default;
    };
    // A first draft from a short instruction, with what is already written.
    struct Draft {
        std::string instruction{};
        std::optional<std::string> currentDraft{};
        bool operator==(const Draft&) const = default;
    };
    // A dictated passage to clean up, with the draft it was dictated into.
    struct Polish {
        std::string transcript{};
        std::optional<std::string> draft{};
        bool operator==(const Polish&) const = default;
    };
    // A tone profile learned from the writer's own sent mail.
    struct LearnTone {
        std::vector<std::string> samples{};
        bool operator==(const LearnTone&) const = default;
    };
    using Value = std::variant<Rewrite, Draft, Polish, LearnTone>;

    Value value;

    [[nodiscard]] static AssistOperation rewrite(std::string draft, std::optional<std::string> selection = std::nullopt,
                                                 std::optional<std::string> instruction = std::nullopt) {
        return {Rewrite{std::move(draft), std::move(selection), std::move(instruction)}};
    }
    [[nodiscard]] static AssistOperation draft(std::string instruction,
                                               std::optional<std::string> currentDraft = std::nullopt) {
        return {Draft{std::move(instruction), std::move(currentDraft)}};
    }
    [[nodiscard]] static AssistOperation polish(std::string transcript, std::optional<std::string> draft = std::nullopt) {
        return {Polish{std::move(transcript), std::move(draft)}};
    }
    [[nodiscard]] static AssistOperation learnTone(std::vector<std::string> samples) {
        return {LearnTone{std::move(samples)}};
    }

    bool operator==(const AssistOperation&) const = default;
};

}  // namespace velmo
