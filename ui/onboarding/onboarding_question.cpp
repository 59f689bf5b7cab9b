/*
 * Supplies the text and answer options of the first-run cards. Two constant tables hold the
 * wording, and the question or choice value itself is the index into them, so row order has to
 * follow enumerator order. The lists of answers are not kept here: they are built on demand from
 * the titles of the matching answer enum.
 */
#include "ui/onboarding/onboarding_question.hpp"

#include <iterator>

#include "ui/onboarding/onboarding_answers.hpp"

namespace velmo {
namespace {

// This computer's words where the cards first spoke of another platform's: the answers stay on
// "this computer", and the desktop, not a system dialog, carries the notifications.
constexpr OnboardingQuestionWording kQuestionWording[] = {
    {"What do you use mail for?", "Choose all that fit. Your answers stay on this computer, and you can change them later."},
    {"How many addresses do you read?", std::nullopt},
    {"What do you do with your inbox today?", std::nullopt},
    {"What fills it most?", "Choose all that fit."},
    {"Which mail app are you coming from?", std::nullopt},
    {"Keyboard or pointer?", std::nullopt},
};

// One row per OnboardingChoice, in the order images, notifications, writingHelp. The five strings
// fill title, detail, toggleTitle, toggleDetail and moreText by position; all have the same type,
// so a swapped pair would still compile.
constexpr OnboardingChoiceWording kChoiceWording[] = {
    {"Pictures from senders", "A picture loaded from a sender\u2019s server can tell them that you opened their mail.",
     "Load pictures from senders",
     "When it is off, pictures wait until you ask, for one mail or for everything from one sender.",
     "Pictures that come inside the mail always show. Settings, Privacy changes this whenever you like."},
    {"Notifications", "Velmo can tell you when mail arrives that needs you.", "Notify me about Must see",
     "Only mail that needs you. Updates and newsletters wait quietly in the inbox.",
     "Velmo notifies you through the desktop. Each space can say more or less in Settings, Notifications."},
    {"Writing help", "Rewrite and Draft help you answer. Your text goes to Anthropic only when you ask, never stored.",
     "Offer writing help", "It works only when you ask. Then your draft, the thread and your memory note go to Anthropic.",
     "Without a key nothing shows. Add one in Settings, Writing help, whenever you like."},
};

// Checks the number of rows against the enum's name table, so an index taken from a listed value
// stays in bounds. Row order is not checked.
static_assert(std::size(kQuestionWording) == std::size(RawNames<OnboardingQuestion>::table));
static_assert(std::size(kChoiceWording) == std::size(RawNames<OnboardingChoice>::table));

// The result follows the order of allCases, so position n in the list is the nth case of E. It
// holds views, not copies of the text.
template <class E>
std::vector<std::string_view> titlesOf() {
    std::vector<std::string_view> titles;
    for (const E value : allCases<E>()) titles.push_back(title(value));
    return titles;
}

}  // namespace

// `habit` is the third enumerator, so it casts to 2 and picks "What do you do with your inbox
// today?". The reference points into a constant table and stays valid for the whole run.
const OnboardingQuestionWording& onboardingWording(OnboardingQuestion question) noexcept {
    return kQuestionWording[static_cast<std::size_t>(question)];
}

const OnboardingChoiceWording& onboardingWording(OnboardingChoice choice) noexcept {
    return kChoiceWording[static_cast<std::size_t>(choice)];
}

// These are also the two questions whose detail line says "Choose all that fit"; change both
// together.
bool isMultipleChoice(OnboardingQuestion question) noexcept {
    return question == OnboardingQuestion::purposes || question == OnboardingQuestion::categories;
}

std::vector<std::string_view> options(OnboardingQuestion question) {
    // There is no default case, so a compiler that checks switches over enums can point out a
    // question added without its answers.
    switch (question) {
        case OnboardingQuestion::purposes: return titlesOf<MailPurpose>();
        case OnboardingQuestion::addresses: return titlesOf<AddressCount>();
        case OnboardingQuestion::habit: return titlesOf<InboxHabit>();
        case OnboardingQuestion::categories: return titlesOf<OnboardingMailCategory>();
        case OnboardingQuestion::previousApp: return titlesOf<PreviousApp>();
        case OnboardingQuestion::input: return titlesOf<InputPreference>();
    }
    return {};
}

}  // namespace velmo
