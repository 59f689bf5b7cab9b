#include "ui/onboarding/onboarding_plan.hpp"

#include <algorithm>
#include <iterator>

#include <nlohmann/json.hpp>

#include "core/store/json_fields.hpp"
#include "platform/enums/raw_text_json.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/onboarding/detail/space_names.hpp"
#include "ui/values/shortcuts.hpp"

namespace velmo {
namespace {

struct PlanSpaceLook {
    std::string_view name;
    Icon icon;
};

constexpr PlanSpaceLook kPurposeSpaceLooks[] = {
    {"Work", Icon::mailbox},     {"Clients", Icon::send},    {"Company", Icon::mailSettings},
    {"Personal", Icon::mail},    {"Studies", Icon::compose}, {"Side projects", Icon::writingHelp},
};
// Tool notifications make no space of their own: they fold FYI instead.
constexpr std::optional<PlanSpaceLook> kCategorySpaceLooks[] = {
    PlanSpaceLook{"Newsletters", Icon::mailAlt}, PlanSpaceLook{"Receipts", Icon::archive},     std::nullopt,
    PlanSpaceLook{"Clients", Icon::send},        PlanSpaceLook{"Team", Icon::mailIncoming},    PlanSpaceLook{"Invitations", Icon::mailAdd},
    PlanSpaceLook{"Travel", Icon::sendAlt},
};
constexpr PlanSpaceLook kIdeaSpaceLooks[] = {
    {"Family", Icon::mailRead},
    {"Finance", Icon::fileTable},
    {"Shopping", Icon::folderUpload},
    {"School", Icon::fileText},
};
static_assert(std::size(kPurposeSpaceLooks) == std::size(RawNames<MailPurpose>::table));
static_assert(std::size(kCategorySpaceLooks) == std::size(RawNames<OnboardingMailCategory>::table));
static_assert(std::size(kIdeaSpaceLooks) == std::size(RawNames<SpaceIdea>::table));

constexpr std::string_view kPurposeClientsID = "purpose-clients";
constexpr std::string_view kCategoryClientsID = "category-clients";

PlannedSpace planSpace(std::string_view prefix, std::string_view raw, const PlanSpaceLook& look,
                       PlannedSpace::Source source) {
    PlannedSpace space{.id = std::string(prefix) + std::string(raw), .name = std::string(look.name), .source = std::move(source)};
    space.setIcon(look.icon);
    return space;
}

PlannedSpace purposeSpace(MailPurpose purpose, bool byAccount) {
    return planSpace("purpose-", rawValue(purpose), kPurposeSpaceLooks[static_cast<std::size_t>(purpose)],
                     PlannedSpace::Purpose{.purpose = purpose, .byAccount = byAccount});
}

std::optional<PlannedSpace> categorySpace(OnboardingMailCategory category) {
    const auto& look = kCategorySpaceLooks[static_cast<std::size_t>(category)];
    if (!look) return std::nullopt;
    return planSpace("category-", rawValue(category), *look, PlannedSpace::Category{.category = category});
}

PlannedSpace ideaSpace(SpaceIdea idea) {
    return planSpace("idea-", rawValue(idea), kIdeaSpaceLooks[static_cast<std::size_t>(idea)], PlannedSpace::Idea{.idea = idea});
}

bool holdsSpace(const std::vector<PlannedSpace>& spaces, std::string_view id) {
    return std::any_of(spaces.begin(), spaces.end(), [&](const PlannedSpace& space) { return space.id == id; });
}

std::string keyLabel(PlannedDefaults::StrokeLookup lookup, const ShortcutAction& action) {
    const auto stroke = (lookup ? lookup : &Shortcuts::stroke)(action);
    return stroke ? stroke->hint() : std::string();
}

template <class E>
std::vector<std::string> rawTextsOf(const std::set<E>& values) {
    std::vector<std::string> texts;
    for (const E value : values) texts.emplace_back(rawValue(value));
    return texts;
}

std::set<std::string> textSet(const nlohmann::json& json) {
    const std::vector<std::string> texts = JSONFields::strings(json);
    return {texts.begin(), texts.end()};
}

std::vector<PlannedSpace> plannedSpacesOf(const nlohmann::json& json) {
    std::vector<PlannedSpace> spaces;
    for (const nlohmann::json& element : JSONFields::array(json)) spaces.push_back(element.get<PlannedSpace>());
    return spaces;
}

}  // namespace

const PlannedDefaults PlannedDefaults::standard{};

PlannedDefaults::PlannedDefaults(const OnboardingAnswers& answers, StrokeLookup lookup) {
    if (answers.habit) {
        switch (*answers.habit) {
            case InboxHabit::emptyIt:
                habitNote = keyLabel(lookup, ShortcutAction::archive) + " archives, and an empty inbox is one key away.";
                break;
            case InboxHabit::searchEverything:
                folded = {std::string(rawValue(StackKind::fyi)), std::string(rawValue(StackKind::low))};
                setRowDensity(Layout::RowDensity::compact);
                habitNote = "Leave mail where it is. Press / and search finds it.";
                break;
            case InboxHabit::sortIntoFolders: habitNote = "Spaces sort on their own. The space bar adds a thread by hand."; break;
            case InboxHabit::flagAndReturn:
                habitNote = "Instead of a flag, press " + keyLabel(lookup, ShortcutAction::snooze) +
                            ". The thread comes back when you need it.";
                break;
        }
    }
    if (answers.categories.contains(OnboardingMailCategory::toolNotifications)) {
        folded.insert(std::string(rawValue(StackKind::fyi)));
    }
    if (answers.addresses == AddressCount::many && answers.habit != InboxHabit::emptyIt) {
        setRowDensity(Layout::RowDensity::compact);
    }
    if (answers.previousApp) translation = translationText(*answers.previousApp, lookup);
    if (answers.input == InputPreference::pointer) keyHints = KeyHintProminence::plain;
    notifications = answers.notifications.value_or(NotificationLevel::mustSee);
    images = answers.loadsImages;
    writing = answers.writingHelp;
}

std::optional<std::string> PlannedDefaults::translationText(PreviousApp app, StrokeLookup lookup) {
    switch (app) {
        case PreviousApp::appleMail: return "Mailboxes and smart mailboxes are spaces here.";
        case PreviousApp::gmailWeb:
            return "Labels are spaces here. " + keyLabel(lookup, ShortcutAction::archive) + " archives, where Gmail has E.";
        case PreviousApp::superhuman:
            // The command palette sits on Ctrl+K here, where the other app's users press its command key.
            return "Splits are spaces here. " + keyLabel(lookup, ShortcutAction::archive) + " archives, " +
                   keyLabel(lookup, ShortcutAction::snooze) + " snoozes, Ctrl+K as you know it.";
        case PreviousApp::outlook: return "Folders and categories are spaces here. Focused is Must see.";
        case PreviousApp::spark: return "The smart inbox is the three stacks here.";
        case PreviousApp::other: return std::nullopt;
    }
    return std::nullopt;
}

Layout::RowDensity PlannedDefaults::rowDensity() const noexcept {
    return density == rawValue(Layout::RowDensity::compact) ? Layout::RowDensity::compact : Layout::RowDensity::twoLine;
}

void PlannedDefaults::setRowDensity(Layout::RowDensity value) { density = std::string(rawValue(value)); }

std::set<StackKind> PlannedDefaults::foldedStacks() const {
    std::set<StackKind> stacks;
    for (const std::string& text : folded) {
        if (const auto stack = fromRaw<StackKind>(text)) stacks.insert(*stack);
    }
    return stacks;
}

void PlannedDefaults::setFoldedStacks(const std::set<StackKind>& stacks) {
    const std::vector<std::string> texts = rawTextsOf(stacks);
    folded = {texts.begin(), texts.end()};
}

OnboardingPlan::OnboardingPlan(const OnboardingAnswers& answers, const std::vector<GmailLabelOffer>& labels) {
    std::vector<PlannedSpace> answered = answerSpaces(answers);
    std::vector<PlannedSpace> further = GmailLabelOffer::plannedSpaces(labels, answered);
    const std::size_t labelSpaceCount = further.size();
    for (PlannedSpace& suggestion : suggestions(answers, answered)) {
        const std::string_view name = trimSpacesAndTabs(suggestion.name);
        const bool repeatsLabel = std::any_of(further.begin(), further.begin() + static_cast<std::ptrdiff_t>(labelSpaceCount),
                                              [&](const PlannedSpace& label) { return detail::namesSpaceOrLabel(label, name); });
        if (!repeatsLabel) further.push_back(std::move(suggestion));
    }
    *this = OnboardingPlan(std::move(answered), PlannedDefaults(answers), std::move(further));
}

OnboardingPlan::OnboardingPlan(std::vector<PlannedSpace> spaces, PlannedDefaults defaults, std::vector<PlannedSpace> more)
    : spaces(std::move(spaces)), defaults(std::move(defaults)) {
    if (more.empty()) return;
    std::set<std::string> spaceIDs;
    for (const PlannedSpace& space : this->spaces) spaceIDs.insert(space.id);
    this->more = std::move(more);
    ticks = std::move(spaceIDs);
}

std::vector<PlannedSpace> OnboardingPlan::answerSpaces(const OnboardingAnswers& answers) {
    std::vector<PlannedSpace> purposeSpaces;
    if (answers.purposes.size() >= 2) {
        const bool byAccount = answers.addresses.has_value() && answers.addresses != AddressCount::one;
        for (const MailPurpose purpose : answers.purposes) purposeSpaces.push_back(purposeSpace(purpose, byAccount));
    }
    std::vector<PlannedSpace> categorySpaces;
    for (const OnboardingMailCategory category : answers.categories) {
        if (category == OnboardingMailCategory::clients && holdsSpace(purposeSpaces, kPurposeClientsID)) continue;
        if (auto space = categorySpace(category)) categorySpaces.push_back(std::move(*space));
    }
    const bool purposesFirst = !answers.habit || answers.habit == InboxHabit::sortIntoFolders;
    std::vector<PlannedSpace> spaces = purposesFirst ? std::move(purposeSpaces) : std::move(categorySpaces);
    std::vector<PlannedSpace>& after = purposesFirst ? categorySpaces : purposeSpaces;
    std::move(after.begin(), after.end(), std::back_inserter(spaces));
    if (spaces.size() > spaceLimit) spaces.resize(spaceLimit);
    return spaces;
}

std::vector<PlannedSpace> OnboardingPlan::suggestions(const OnboardingAnswers& answers,
                                                      const std::vector<PlannedSpace>& besides) {
    const auto& purposes = answers.purposes;
    const bool personal = purposes.empty() || purposes.contains(MailPurpose::personal);
    const bool working = purposes.contains(MailPurpose::work) || purposes.contains(MailPurpose::clients) ||
                         purposes.contains(MailPurpose::company);
    std::vector<PlannedSpace> candidates;
    const auto addPersonalIdeas = [&] {
        for (const SpaceIdea idea : {SpaceIdea::family, SpaceIdea::finance, SpaceIdea::shopping}) {
            candidates.push_back(ideaSpace(idea));
        }
    };
    if (personal) addPersonalIdeas();
    if (purposes.contains(MailPurpose::studies)) candidates.push_back(ideaSpace(SpaceIdea::school));
    if (working) {
        for (const auto category : {OnboardingMailCategory::team, OnboardingMailCategory::clients, OnboardingMailCategory::invitations}) {
            candidates.push_back(*categorySpace(category));
        }
    }
    for (const OnboardingMailCategory category : allCases<OnboardingMailCategory>()) {
        if (auto space = categorySpace(category)) candidates.push_back(std::move(*space));
    }
    if (!personal) addPersonalIdeas();

    std::set<std::string> taken;
    for (const PlannedSpace& space : besides) taken.insert(space.id);
    if (taken.contains(std::string(kPurposeClientsID))) taken.insert(std::string(kCategoryClientsID));
    std::vector<PlannedSpace> kept;
    for (PlannedSpace& candidate : candidates) {
        if (taken.insert(candidate.id).second) kept.push_back(std::move(candidate));
    }
    if (kept.size() > suggestionLimit) kept.resize(suggestionLimit);
    return kept;
}

bool OnboardingPlan::isTicked(std::string_view id) const {
    if (ticks) return ticks->contains(std::string(id));
    return holdsSpace(spaces, id);
}

std::vector<PlannedSpace> OnboardingPlan::tickedSpaces() const {
    std::vector<PlannedSpace> ticked;
    const auto addTicked = [&](const std::vector<PlannedSpace>& entries) {
        std::copy_if(entries.begin(), entries.end(), std::back_inserter(ticked),
                     [&](const PlannedSpace& space) { return isTicked(space.id); });
    };
    addTicked(spaces);
    if (more) addTicked(*more);
    return ticked;
}

bool OnboardingPlan::canTickMore() const {
    return spaces.size() < tickLimit && tickedSpaces().size() < tickLimit;
}

bool OnboardingPlan::containsSpace(std::string_view id) const {
    return holdsSpace(spaces, id) || (more && holdsSpace(*more, id));
}

void to_json(nlohmann::json& json, const PlannedDefaults& defaults) {
    auto object = nlohmann::json::object();
    object["density"] = defaults.density;
    object["folded"] = defaults.folded;
    object["keyHints"] = std::string(rawValue(defaults.keyHints));
    object["notifications"] = std::string(rawValue(defaults.notifications));
    JSONFields::putIfPresent(object, "images", defaults.images);
    JSONFields::putIfPresent(object, "writing", defaults.writing);
    JSONFields::putIfPresent(object, "translation", defaults.translation);
    JSONFields::putIfPresent(object, "habitNote", defaults.habitNote);
    json = std::move(object);
}

void from_json(const nlohmann::json& json, PlannedDefaults& defaults) {
    PlannedDefaults read;
    read.density = JSONFields::string(JSONFields::member(json, "density"));
    read.folded = textSet(JSONFields::member(json, "folded"));
    read.keyHints = readRawText<KeyHintProminence>(JSONFields::member(json, "keyHints"), "key hint prominence");
    read.notifications = readRawText<NotificationLevel>(JSONFields::member(json, "notifications"), "notification level");
    read.images = JSONFields::optionalValue(json, "images", JSONFields::boolean);
    read.writing = JSONFields::optionalValue(json, "writing", JSONFields::boolean);
    read.translation = JSONFields::optionalValue(json, "translation", JSONFields::string);
    read.habitNote = JSONFields::optionalValue(json, "habitNote", JSONFields::string);
    defaults = std::move(read);
}

void to_json(nlohmann::json& json, const OnboardingPlan& plan) {
    auto object = nlohmann::json::object();
    object["spaces"] = plan.spaces;
    object["defaults"] = plan.defaults;
    JSONFields::putIfPresent(object, "more", plan.more);
    JSONFields::putIfPresent(object, "ticks", plan.ticks);
    json = std::move(object);
}

void from_json(const nlohmann::json& json, OnboardingPlan& plan) {
    OnboardingPlan read;
    read.spaces = plannedSpacesOf(JSONFields::member(json, "spaces"));
    read.defaults = JSONFields::member(json, "defaults").get<PlannedDefaults>();
    read.more = JSONFields::optionalValue(json, "more", plannedSpacesOf);
    read.ticks = JSONFields::optionalValue(json, "ticks", textSet);
    plan = std::move(read);
}

}  // namespace velmo
