#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "platform/enums/raw_value.hpp"
#include "ui/design/icon.hpp"
#include "ui/onboarding/onboarding_answers.hpp"

namespace velmo {

// A space the onboarding suggests from an answer.
enum class SpaceIdea { family, finance, shopping, school };

template <>
struct RawNames<SpaceIdea> {
    static constexpr std::pair<SpaceIdea, std::string_view> table[] = {
        {SpaceIdea::family, "family"},
        {SpaceIdea::finance, "finance"},
        {SpaceIdea::shopping, "shopping"},
        {SpaceIdea::school, "school"},
    };
};

// A space the onboarding plan proposes.
struct PlannedSpace {
    // What the space gathers.
    struct Purpose {
        MailPurpose purpose = MailPurpose::work;
        // The addresses the user keeps for the purpose, rather than the people and senders around
        // it; set when the user reads more than one address.
        bool byAccount = false;
        bool operator==(const Purpose&) const = default;
    };
    struct Category {
        OnboardingMailCategory category = OnboardingMailCategory::newsletters;
        bool operator==(const Category&) const = default;
    };
    struct Custom {
        bool operator==(const Custom&) const = default;
    };
    struct Idea {
        SpaceIdea idea = SpaceIdea::family;
        bool operator==(const Idea&) const = default;
    };
    struct Label {
        std::string name{};
        bool operator==(const Label&) const = default;
    };
    using Source = std::variant<Purpose, Category, Custom, Idea, Label>;

    std::string id{};
    std::string name{};
    std::string iconName{};  // meant as an icon's raw text, but any text is accepted
    Source source = Custom{};

    // A space whose icon name is the icon's raw text.
    [[nodiscard]] static PlannedSpace make(std::string id, std::string name, Icon icon, Source source);

    // The icon `iconName` names, or `label` when it names none.
    [[nodiscard]] Icon icon() const noexcept;
    void setIcon(Icon icon);
    // The line under the space's name on the structure card, which says what it gathers.
    [[nodiscard]] std::string detail() const;

    bool operator==(const PlannedSpace&) const = default;
};

// The stored form: an object of the four fields, the source an object with exactly one key, its
// case name, over an object of the payload ("_0" for the unnamed one, and "byAccount"). A source
// with no case key or more than one fails with "Invalid number of keys found, expected one.".
void to_json(nlohmann::json& json, const PlannedSpace& space);
void from_json(const nlohmann::json& json, PlannedSpace& space);

}  // namespace velmo

template <>
struct std::hash<velmo::SpaceIdea> : velmo::RawValueHash<velmo::SpaceIdea> {};
