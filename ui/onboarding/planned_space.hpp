#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "platform/enums/raw_value.hpp"

namespace velmo {

// What the user says their mail is for. Raw texts are the case names.
enum class MailPurpose { work, clients, company, personal, studies, sideProjects };

// A kind of mail the user wants gathered; the onboarding's own cases, not Gmail's categories.
enum class OnboardingMailCategory { newsletters, receipts, toolNotifications, clients, team, invitations, travel };

// A space the onboarding suggests from an answer.
enum class SpaceIdea { family, finance, shopping, school };

template <>
struct RawNames<MailPurpose> {
    static constexpr std::pair<MailPurpose, std::string_view> table[] = {
        {MailPurpose::work, "work"},         {MailPurpose::clients, "clients"}, {MailPurpose::company, "company"},
        {MailPurpose::personal, "personal"}, {MailPurpose::studies, "studies"}, {MailPurpose::sideProjects, "sideProjects"},
    };
};

template <>
struct RawNames<OnboardingMailCategory> {
    static constexpr std::pair<OnboardingMailCategory, std::string_view> table[] = {
        {OnboardingMailCategory::newsletters, "newsletters"},
        {OnboardingMailCategory::receipts, "receipts"},
        {OnboardingMailCategory::toolNotifications, "toolNotifications"},
        {OnboardingMailCategory::clients, "clients"},
        {OnboardingMailCategory::team, "team"},
        {OnboardingMailCategory::invitations, "invitations"},
        {OnboardingMailCategory::travel, "travel"},
    };
};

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

    bool operator==(const PlannedSpace&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::MailPurpose> : velmo::RawValueHash<velmo::MailPurpose> {};
template <>
struct std::hash<velmo::OnboardingMailCategory> : velmo::RawValueHash<velmo::OnboardingMailCategory> {};
template <>
struct std::hash<velmo::SpaceIdea> : velmo::RawValueHash<velmo::SpaceIdea> {};
