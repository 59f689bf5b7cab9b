#pragma once
// What the first run asks and what the user answered: the answer kinds with their titles and
// `OnboardingAnswers`, the record of the picks, with its stored JSON form.
#include <functional>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "platform/enums/raw_value.hpp"
#include "ui/onboarding/onboarding_question.hpp"

namespace velmo {

// Each enum's cases stand in the order the cards list them; an option index is a position in it.
// Raw texts are the case names.

// What the user says their mail is for.
enum class MailPurpose { work, clients, company, personal, studies, sideProjects };
enum class AddressCount { one, few, several, many };
enum class InboxHabit { emptyIt, searchEverything, sortIntoFolders, flagAndReturn };
// A kind of mail the user says fills the inbox; the onboarding's own cases, not Gmail's categories.
enum class OnboardingMailCategory { newsletters, receipts, toolNotifications, clients, team, invitations, travel };
enum class PreviousApp { appleMail, gmailWeb, superhuman, outlook, spark, other };
enum class InputPreference { keyboard, both, pointer };
enum class NotificationLevel { everything, mustSee, nothing };

template <>
struct RawNames<MailPurpose> {
    static constexpr std::pair<MailPurpose, std::string_view> table[] = {
        {MailPurpose::work, "work"},         {MailPurpose::clients, "clients"}, {MailPurpose::company, "company"},
        {MailPurpose::personal, "personal"}, {MailPurpose::studies, "studies"}, {MailPurpose::sideProjects, "sideProjects"},
    };
};

template <>
struct RawNames<AddressCount> {
    static constexpr std::pair<AddressCount, std::string_view> table[] = {
        {AddressCount::one, "one"},
        {AddressCount::few, "few"},
        {AddressCount::several, "several"},
        {AddressCount::many, "many"},
    };
};

template <>
struct RawNames<InboxHabit> {
    static constexpr std::pair<InboxHabit, std::string_view> table[] = {
        {InboxHabit::emptyIt, "emptyIt"},
        {InboxHabit::searchEverything, "searchEverything"},
        {InboxHabit::sortIntoFolders, "sortIntoFolders"},
        {InboxHabit::flagAndReturn, "flagAndReturn"},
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
struct RawNames<PreviousApp> {
    static constexpr std::pair<PreviousApp, std::string_view> table[] = {
        {PreviousApp::appleMail, "appleMail"},   {PreviousApp::gmailWeb, "gmailWeb"}, {PreviousApp::superhuman, "superhuman"},
        {PreviousApp::outlook, "outlook"},       {PreviousApp::spark, "spark"},       {PreviousApp::other, "other"},
    };
};

template <>
struct RawNames<InputPreference> {
    static constexpr std::pair<InputPreference, std::string_view> table[] = {
        {InputPreference::keyboard, "keyboard"},
        {InputPreference::both, "both"},
        {InputPreference::pointer, "pointer"},
    };
};

template <>
struct RawNames<NotificationLevel> {
    static constexpr std::pair<NotificationLevel, std::string_view> table[] = {
        {NotificationLevel::everything, "everything"},
        {NotificationLevel::mustSee, "mustSee"},
        {NotificationLevel::nothing, "nothing"},
    };
};

// The answer as the cards list it ("My own company", "Two or three").
[[nodiscard]] std::string_view title(MailPurpose purpose) noexcept;
[[nodiscard]] std::string_view title(AddressCount count) noexcept;
[[nodiscard]] std::string_view title(InboxHabit habit) noexcept;
[[nodiscard]] std::string_view title(OnboardingMailCategory category) noexcept;
[[nodiscard]] std::string_view title(PreviousApp app) noexcept;
[[nodiscard]] std::string_view title(InputPreference input) noexcept;
[[nodiscard]] std::string_view title(NotificationLevel level) noexcept;

// What the user picked on the question and choice cards. Unset means not answered, or for a
// choice card that it was left at its default (`value`).
struct OnboardingAnswers {
    std::set<MailPurpose> purposes{};
    std::optional<AddressCount> addresses{};
    std::optional<InboxHabit> habit{};
    std::set<OnboardingMailCategory> categories{};
    std::optional<PreviousApp> previousApp{};
    std::optional<InputPreference> input{};
    std::optional<NotificationLevel> notifications{};
    std::optional<bool> loadsImages{};
    std::optional<bool> writingHelp{};

    // The positions of the held answers among the question's options.
    [[nodiscard]] std::set<int> selectedOptions(OnboardingQuestion question) const;
    [[nodiscard]] bool isAnswered(OnboardingQuestion question) const { return !selectedOptions(question).empty(); }
    // Toggles an option of a multiple-choice question and sets that of a single-choice one (so a
    // single answer is never cleared here); a position outside the options changes nothing.
    void chooseOption(int index, OnboardingQuestion question);

    // The card's switch: pictures are off, notifications and writing help on, until the user
    // says otherwise.
    [[nodiscard]] bool value(OnboardingChoice choice) const;
    // Switching notifications on keeps a level already on (everything stays everything).
    void setValue(bool on, OnboardingChoice choice);

    bool operator==(const OnboardingAnswers&) const = default;
};

// The stored form: `purposes` and `categories` always, as arrays of raw texts in any order; the
// other fields only when set. Reading fails (the JSON library's exception) on a missing array, a
// value of the wrong kind or a raw text that names no case; other keys are ignored.
void to_json(nlohmann::json& json, const OnboardingAnswers& answers);
void from_json(const nlohmann::json& json, OnboardingAnswers& answers);

}  // namespace velmo

template <>
struct std::hash<velmo::MailPurpose> : velmo::RawValueHash<velmo::MailPurpose> {};
template <>
struct std::hash<velmo::OnboardingMailCategory> : velmo::RawValueHash<velmo::OnboardingMailCategory> {};
