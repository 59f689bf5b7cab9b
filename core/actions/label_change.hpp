#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace velmo {

// Ids and names in the label action values compare as canonically equivalent text (a composed
// and a decomposed "é" are the same name); letter case matters.

// The labels to add to and remove from one thread.
struct ThreadLabelChange {
    std::string threadID{};
    std::vector<std::string> add{};
    std::vector<std::string> remove{};

    bool operator==(const ThreadLabelChange& other) const;
};

// The labels to add to and remove from one message.
struct MessageLabelChange {
    std::string messageID{};
    std::vector<std::string> add{};
    std::vector<std::string> remove{};

    bool operator==(const MessageLabelChange& other) const;
};

// What the user asked Gmail to do with a label. The case number (the index in `value`) is part of
// the contract, so cases are only ever appended.
struct LabelChange {
    struct Rename {
        static constexpr std::string_view caseName = "rename";
        std::string labelID;
        std::string name;
        bool operator==(const Rename& other) const;
    };
    // Moves every thread of `from` to `into`.
    struct Merge {
        static constexpr std::string_view caseName = "merge";
        std::string from;
        std::string into;
        bool operator==(const Merge& other) const;
    };
    // Reverses a merge that already reached Gmail, thread by thread.
    struct Relabel {
        static constexpr std::string_view caseName = "relabel";
        std::vector<ThreadLabelChange> threads;
        bool operator==(const Relabel&) const = default;
    };
    struct Delete {
        static constexpr std::string_view caseName = "delete";
        std::string labelID;
        bool operator==(const Delete& other) const;
    };

    std::variant<Rename, Merge, Relabel, Delete> value;

    bool operator==(const LabelChange&) const = default;
};

// Objects keyed by the field names: {"threadID":…,"add":[…],"remove":[…]}, the message change with
// "messageID". All keys are required; other keys are ignored.
void to_json(nlohmann::json& json, const ThreadLabelChange& change);
void from_json(const nlohmann::json& json, ThreadLabelChange& change);
void to_json(nlohmann::json& json, const MessageLabelChange& change);
void from_json(const nlohmann::json& json, MessageLabelChange& change);

// {"rename":{"labelID":…,"name":…}}, {"merge":{"from":…,"into":…}}, {"relabel":{"threads":[…]}},
// {"delete":{"labelID":…}}. Reading ignores keys that name no case; no case key or two fail, and
// so does a missing field.
void to_json(nlohmann::json& json, const LabelChange& change);
void from_json(const nlohmann::json& json, LabelChange& change);

}  // namespace velmo

template <>
struct std::hash<velmo::ThreadLabelChange> {
    std::size_t operator()(const velmo::ThreadLabelChange& change) const noexcept;
};

template <>
struct std::hash<velmo::MessageLabelChange> {
    std::size_t operator()(const velmo::MessageLabelChange& change) const noexcept;
};

template <>
struct std::hash<velmo::LabelChange> {
    std::size_t operator()(const velmo::LabelChange& change) const noexcept;
};
