/*
 * Turns card positions into stored answers and back, and writes the answers to JSON. A position
 * goes through the list of an enum's cases, and the type of the field, a set or an optional, picks
 * the overload that toggles or replaces. The switches of the choice cards read an unset field as
 * that card's default, so unset and false have to stay apart in memory and in JSON. Stored JSON
 * holds raw texts and never positions or titles.
 */
#include "ui/onboarding/onboarding_answers.hpp"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "core/store/json_fields.hpp"
#include "platform/enums/raw_text_json.hpp"
#include "ui/onboarding/detail/case_texts.hpp"

namespace velmo {
namespace {

// Titles are matched to cases by position alone, here and in the arrays below:
// `MailPurpose::company` is case 2 and so reads "My own company". A new or moved case needs the
// same change here. Rewording a title leaves stored answers readable.
constexpr std::string_view kPurposeTitles[] = {"Work", "Clients", "My own company", "Personal", "Studies", "Side projects"};
constexpr std::string_view kAddressCountTitles[] = {"One", "Two or three", "Four to ten", "More than ten"};
constexpr std::string_view kHabitTitles[] = {"I empty it", "I leave everything and search", "I sort into folders",
                                             "I flag mail and come back to it"};
constexpr std::string_view kCategoryTitles[] = {"Newsletters", "Receipts and invoices", "Notifications from tools",
                                                "Clients",     "My team",               "Invitations",
                                                "Travel"};
constexpr std::string_view kPreviousAppTitles[] = {"Apple Mail", "Gmail in the browser", "Superhuman",
                                                   "Outlook",    "Spark",                "Another one"};
constexpr std::string_view kInputTitles[] = {"Mostly the keyboard", "Both", "Mostly the pointer"};
constexpr std::string_view kNotificationLevelTitles[] = {"Everything", "Only Must see", "Nothing"};

template <class E>
int optionIndex(E value) {
    const auto cases = allCases<E>();
    return static_cast<int>(std::find(cases.begin(), cases.end(), value) - cases.begin());
}

template <class E>
std::optional<E> caseAt(int index) {
    const auto cases = allCases<E>();
    // The check is made on the signed index: cast first, -1 would become a huge position. With the
    // four address counts, 3 is the last valid index and 4 gives nothing.
    if (index < 0 || index >= static_cast<int>(cases.size())) return std::nullopt;
    return cases[static_cast<std::size_t>(index)];
}

template <class E>
std::set<int> optionsHeld(const std::optional<E>& answer) {
    if (!answer) return {};
    return {optionIndex(*answer)};
}

template <class E>
std::set<int> optionsHeld(const std::set<E>& answers) {
    std::set<int> indices;
    for (const E value : answers) indices.insert(optionIndex(value));
    return indices;
}

template <class E>
void choose(std::optional<E>& answer, int index) {
    if (const auto value = caseAt<E>(index)) answer = *value;
}

template <class E>
void choose(std::set<E>& answers, int index) {
    const auto value = caseAt<E>(index);
    if (!value) return;
    // `erase` returns how many elements it removed. 1 means the option was held and is now off; 0
    // means it was not, so it is added.
    if (!answers.erase(*value)) answers.insert(*value);
}

template <class E>
nlohmann::json rawTexts(const std::set<E>& values) {
    // Starting from an explicit array makes an empty set come out as []; a default JSON value
    // would be null, which is not the array that reading expects.
    auto array = nlohmann::json::array();
    for (const E value : values) array.push_back(std::string(rawValue(value)));
    return array;
}

template <class E>
std::set<E> readRawTexts(const nlohmann::json& json, std::string_view typeName) {
    std::set<E> values;
    // Repeated texts collapse in the set. One text that names no case makes the whole read fail;
    // it is not skipped.
    for (const nlohmann::json& element : JSONFields::array(json)) values.insert(readRawText<E>(element, typeName));
    return values;
}

template <class E>
void putRawText(nlohmann::json& object, std::string_view key, const std::optional<E>& value) {
    // An unset answer leaves its key out.
    if (value) object[std::string(key)] = std::string(rawValue(*value));
}

template <class E>
std::optional<E> optionalRawText(const nlohmann::json& object, std::string_view key, std::string_view typeName) {
    // A missing key and an explicit null both read as unset; a value that is present has to be
    // readable.
    return JSONFields::optionalValue(object, key, [&](const nlohmann::json& value) { return readRawText<E>(value, typeName); });
}

}  // namespace

std::string_view title(MailPurpose purpose) noexcept { return detail::caseText(kPurposeTitles, purpose); }
std::string_view title(AddressCount count) noexcept { return detail::caseText(kAddressCountTitles, count); }
std::string_view title(InboxHabit habit) noexcept { return detail::caseText(kHabitTitles, habit); }
std::string_view title(OnboardingMailCategory category) noexcept { return detail::caseText(kCategoryTitles, category); }
std::string_view title(PreviousApp app) noexcept { return detail::caseText(kPreviousAppTitles, app); }
std::string_view title(InputPreference input) noexcept { return detail::caseText(kInputTitles, input); }
std::string_view title(NotificationLevel level) noexcept { return detail::caseText(kNotificationLevelTitles, level); }

std::set<int> OnboardingAnswers::selectedOptions(OnboardingQuestion question) const {
    // Each question maps to the field of the same name, and the same mapping stands in
    // `chooseOption`. A new question has to be added to both, or its picks are not stored or not
    // shown.
    switch (question) {
        case OnboardingQuestion::purposes: return optionsHeld(purposes);
        case OnboardingQuestion::addresses: return optionsHeld(addresses);
        case OnboardingQuestion::habit: return optionsHeld(habit);
        case OnboardingQuestion::categories: return optionsHeld(categories);
        case OnboardingQuestion::previousApp: return optionsHeld(previousApp);
        case OnboardingQuestion::input: return optionsHeld(input);
    }
    // Reached only by a value that is none of the named cases.
    return {};
}

void OnboardingAnswers::chooseOption(int index, OnboardingQuestion question) {
    switch (question) {
        case OnboardingQuestion::purposes: choose(purposes, index); return;
        case OnboardingQuestion::addresses: choose(addresses, index); return;
        case OnboardingQuestion::habit: choose(habit, index); return;
        case OnboardingQuestion::categories: choose(categories, index); return;
        case OnboardingQuestion::previousApp: choose(previousApp, index); return;
        case OnboardingQuestion::input: choose(input, index); return;
    }
}

bool OnboardingAnswers::value(OnboardingChoice choice) const {
    switch (choice) {
        // Comparing the optional itself settles the unset case: unset is not equal to true, so
        // pictures are off. In the same way unset differs from `nothing` and from false, so the
        // other two read as on.
        case OnboardingChoice::images: return loadsImages == true;
        case OnboardingChoice::notifications: return notifications != NotificationLevel::nothing;
        case OnboardingChoice::writingHelp: return writingHelp != false;
    }
    return false;
}

void OnboardingAnswers::setValue(bool on, OnboardingChoice choice) {
    switch (choice) {
        case OnboardingChoice::images: loadsImages = on; return;
        case OnboardingChoice::writingHelp: writingHelp = on; return;
        case OnboardingChoice::notifications:
            if (!on) {
                notifications = NotificationLevel::nothing;
            } else if (!notifications || notifications == NotificationLevel::nothing) {
                notifications = NotificationLevel::mustSee;
            }
            return;
    }
}

void to_json(nlohmann::json& json, const OnboardingAnswers& answers) {
    auto object = nlohmann::json::object();
    object["purposes"] = rawTexts(answers.purposes);
    object["categories"] = rawTexts(answers.categories);
    putRawText(object, "addresses", answers.addresses);
    putRawText(object, "habit", answers.habit);
    putRawText(object, "previousApp", answers.previousApp);
    putRawText(object, "input", answers.input);
    putRawText(object, "notifications", answers.notifications);
    // A stored false is written like true: for `writingHelp`, leaving it out would turn off into
    // on at the next read.
    JSONFields::putIfPresent(object, "loadsImages", answers.loadsImages);
    JSONFields::putIfPresent(object, "writingHelp", answers.writingHelp);
    json = std::move(object);
}

void from_json(const nlohmann::json& json, OnboardingAnswers& answers) {
    // Everything is read into a local record first, so an exception from any field leaves
    // `answers` as it was.
    OnboardingAnswers read;
    read.purposes = readRawTexts<MailPurpose>(JSONFields::member(json, "purposes"), "mail purpose");
    read.categories = readRawTexts<OnboardingMailCategory>(JSONFields::member(json, "categories"), "mail category");
    read.addresses = optionalRawText<AddressCount>(json, "addresses", "address count");
    read.habit = optionalRawText<InboxHabit>(json, "habit", "inbox habit");
    read.previousApp = optionalRawText<PreviousApp>(json, "previousApp", "previous mail app");
    read.input = optionalRawText<InputPreference>(json, "input", "input preference");
    read.notifications = optionalRawText<NotificationLevel>(json, "notifications", "notification level");
    read.loadsImages = JSONFields::optionalValue(json, "loadsImages", JSONFields::boolean);
    read.writingHelp = JSONFields::optionalValue(json, "writingHelp", JSONFields::boolean);
    answers = std::move(read);
}

}  // namespace velmo
