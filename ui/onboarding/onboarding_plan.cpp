/*
 * Turns onboarding answers and Gmail label offers into a plan of mail spaces and defaults, lets
 * the plan be edited, and reads and writes it as JSON. Answers fill `spaces`, while labels and
 * suggestions fill `more`. `ticks` holds the ids chosen from both lists; while it is unset, the
 * entries of `spaces` count as chosen and those of `more` do not. Ids are a prefix plus a fixed
 * raw text, so merge can match a fresh label offer with an earlier entry and a rename never loses
 * a tick. applied() reduces the plan to its chosen spaces.
 */
#include "ui/onboarding/onboarding_plan.hpp"

#include <algorithm>
#include <iterator>
#include <variant>

#include <nlohmann/json.hpp>

#include "core/store/json_fields.hpp"
#include "platform/enums/raw_text_json.hpp"
#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/commands/shortcuts.hpp"
#include "ui/onboarding/detail/space_names.hpp"

namespace velmo {
namespace {

// The name is a view of a string literal, so a look can be constexpr; planSpace copies it into the
// space, where it may be renamed.
struct PlanSpaceLook {
    std::string_view name;
    Icon icon;
};

// Indexed by the numeric value of MailPurpose, so the rows must stand in the order of the
// enumerators.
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
// Indexed by SpaceIdea in the same way.
constexpr PlanSpaceLook kIdeaSpaceLooks[] = {
    {"Family", Icon::mailRead},
    {"Finance", Icon::fileTable},
    {"Shopping", Icon::folderUpload},
    {"School", Icon::fileText},
};
// These checks catch a missing or extra row but not two swapped ones, which would compile and give
// spaces the wrong name and icon.
static_assert(std::size(kPurposeSpaceLooks) == std::size(RawNames<MailPurpose>::table));
static_assert(std::size(kCategorySpaceLooks) == std::size(RawNames<OnboardingMailCategory>::table));
static_assert(std::size(kIdeaSpaceLooks) == std::size(RawNames<SpaceIdea>::table));

// Both ids must equal what planSpace builds from the prefix and the raw text of the clients
// purpose and category. If they drift apart, the checks that keep "Clients" from appearing twice
// stop matching.
constexpr std::string_view kPurposeClientsID = "purpose-clients";
constexpr std::string_view kCategoryClientsID = "category-clients";

// The prefix keeps ids apart where a purpose and a category share a raw text. The id does not
// depend on the shown name, so changing a look's name leaves stored ids valid.
PlannedSpace planSpace(std::string_view prefix, std::string_view raw, const PlanSpaceLook& look,
                       PlannedSpace::Source source) {
    return PlannedSpace::make(std::string(prefix) + std::string(raw), std::string(look.name), look.icon, std::move(source));
}

PlannedSpace purposeSpace(MailPurpose purpose, bool byAccount) {
    return planSpace("purpose-", rawValue(purpose), kPurposeSpaceLooks[static_cast<std::size_t>(purpose)],
                     PlannedSpace::Purpose{.purpose = purpose, .byAccount = byAccount});
}

// None for a category without a look, which is tool notifications; callers must check before using
// the result.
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

// The index is good only until the list changes; none when no entry has the id.
std::optional<std::size_t> planEntryIndex(const std::vector<PlannedSpace>& entries, std::string_view id) {
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const PlannedSpace& space) { return space.id == id; });
    if (found == entries.end()) return std::nullopt;
    return static_cast<std::size_t>(found - entries.begin());
}

std::set<std::string> planEntryIDs(const std::vector<PlannedSpace>& entries) {
    std::set<std::string> ids;
    for (const PlannedSpace& space : entries) ids.insert(space.id);
    return ids;
}

bool isLabelSpace(const PlannedSpace& space) noexcept { return std::holds_alternative<PlannedSpace::Label>(space.source); }

// Whether `offset` leads from `index` to before the first place; worked out without overflow.
bool movesBeforeFirst(std::size_t index, std::ptrdiff_t offset) noexcept {
    // Adding 1 before negating gives the size of the offset without negating the lowest value,
    // which would overflow. For offset -3 this is 2 + 1 = 3, so from index 2 the move leads before
    // the first place and from index 3 it does not.
    return offset < 0 && static_cast<std::size_t>(-(offset + 1)) + 1 > index;
}

// The place `offset` away from `index` while it lies below `count`, worked out without overflow
// for any offset; none before the first place or from `count` on.
std::optional<std::size_t> shiftedIndex(std::size_t index, std::ptrdiff_t offset, std::size_t count) noexcept {
    if (movesBeforeFirst(index, offset)) return std::nullopt;
    // Cannot wrap below zero, as the check above has returned for larger steps: index 5 with
    // offset -3 gives 2.
    if (offset < 0) return index - (static_cast<std::size_t>(-(offset + 1)) + 1);
    const auto forward = static_cast<std::size_t>(offset);
    // Compares with the room left instead of adding, so a huge offset cannot wrap. With index 1 of
    // 4 there are 3 left: 2 forward gives 3, and 3 forward gives none. The index is tested first
    // because count - index would wrap for an index past the end.
    if (index >= count || forward >= count - index) return std::nullopt;
    return index + forward;
}

// A null lookup means the app's own shortcuts. An action without a stroke gives an empty text.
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

// Going through a set drops repeated texts and makes their order in the JSON irrelevant.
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
                // This assigns the whole set, so it has to run before the tool notifications below
                // insert into it; the other way round their entry would be lost.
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
    // Adds to what the habit folded. Where searchEverything has already folded FYI, the set stays
    // as it is.
    if (answers.categories.contains(OnboardingMailCategory::toolNotifications)) {
        folded.insert(std::string(rawValue(StackKind::fyi)));
    }
    // An unanswered habit also differs from emptyIt, so many addresses alone give compact rows;
    // only the emptyIt habit holds that back.
    if (answers.addresses == AddressCount::many && answers.habit != InboxHabit::emptyIt) {
        setRowDensity(Layout::RowDensity::compact);
    }
    if (answers.previousApp) translation = translationText(*answers.previousApp, lookup);
    if (answers.input == InputPreference::pointer) keyHints = KeyHintProminence::plain;
    // An unanswered notification level becomes mustSee here, while images and writing take over
    // the answer as it stands, unset included.
    notifications = answers.notifications.value_or(NotificationLevel::mustSee);
    images = answers.loadsImages;
    writing = answers.writingHelp;
}

// Texts that name a key ask the lookup for it, so they follow the shortcuts in force. None means
// there is nothing to translate.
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
    // Reached only by a value that matches no case, which keeps every path returning.
    return std::nullopt;
}

// The density is kept as text, and any text but the compact one reads as two lines, so an unknown
// stored value does no harm here.
Layout::RowDensity PlannedDefaults::rowDensity() const noexcept {
    return density == rawValue(Layout::RowDensity::compact) ? Layout::RowDensity::compact : Layout::RowDensity::twoLine;
}

void PlannedDefaults::setRowDensity(Layout::RowDensity value) { density = std::string(rawValue(value)); }

// Texts that name no known stack are left out of the result but stay in `folded`, and so are still
// written back to JSON.
std::set<StackKind> PlannedDefaults::foldedStacks() const {
    std::set<StackKind> stacks;
    for (const std::string& text : folded) {
        if (const auto stack = fromRaw<StackKind>(text)) stacks.insert(*stack);
    }
    return stacks;
}

// Replaces the whole set, so unknown texts that foldedStacks() passes over are dropped here.
void PlannedDefaults::setFoldedStacks(const std::set<StackKind>& stacks) {
    const std::vector<std::string> texts = rawTextsOf(stacks);
    folded = {texts.begin(), texts.end()};
}

OnboardingPlan::OnboardingPlan(const OnboardingAnswers& answers, const std::vector<GmailLabelOffer>& labels) {
    // The order matters: label offers are worked out against the answered spaces, and suggestions
    // against both. Labels come before suggestions in the further list.
    std::vector<PlannedSpace> answered = answerSpaces(answers);
    std::vector<PlannedSpace> further = GmailLabelOffer::plannedSpaces(labels, answered);
    // Taken before suggestions are appended, so the search below compares a suggestion with labels
    // and not with the other suggestions.
    const std::size_t labelSpaceCount = further.size();
    for (PlannedSpace& suggestion : suggestions(answers, answered)) {
        // The name is a view into the suggestion, so the suggestion may be moved away only after
        // the comparison.
        const std::string_view name = trimSpacesAndTabs(suggestion.name);
        const bool repeatsLabel = std::any_of(further.begin(), further.begin() + static_cast<std::ptrdiff_t>(labelSpaceCount),
                                              [&](const PlannedSpace& label) { return detail::namesSpaceOrLabel(label, name); });
        if (!repeatsLabel) further.push_back(std::move(suggestion));
    }
    *this = OnboardingPlan(std::move(answered), PlannedDefaults(answers), std::move(further));
}

OnboardingPlan::OnboardingPlan(std::vector<PlannedSpace> spaces, PlannedDefaults defaults, std::vector<PlannedSpace> more)
    : spaces(std::move(spaces)), defaults(std::move(defaults)) {
    // With nothing further to offer, `more` and `ticks` both stay unset, which means that all
    // spaces are chosen.
    if (more.empty()) return;
    std::set<std::string> spaceIDs;
    // Has to read the member: the parameter of the same name has been moved from by now. The
    // result ticks the planned spaces and leaves the further ones unticked.
    for (const PlannedSpace& space : this->spaces) spaceIDs.insert(space.id);
    this->more = std::move(more);
    ticks = std::move(spaceIDs);
}

std::vector<PlannedSpace> OnboardingPlan::answerSpaces(const OnboardingAnswers& answers) {
    std::vector<PlannedSpace> purposeSpaces;
    // A single purpose makes no space of its own; from two on, each purpose gets one.
    if (answers.purposes.size() >= 2) {
        // The has_value test is needed because an unset optional also differs from
        // AddressCount::one and would otherwise count as several addresses.
        const bool byAccount = answers.addresses.has_value() && answers.addresses != AddressCount::one;
        for (const MailPurpose purpose : answers.purposes) purposeSpaces.push_back(purposeSpace(purpose, byAccount));
    }
    std::vector<PlannedSpace> categorySpaces;
    for (const OnboardingMailCategory category : answers.categories) {
        // Skips the clients category when the clients purpose already has a space. If clients is
        // the only purpose, no purpose space exists and the category keeps its own.
        if (category == OnboardingMailCategory::clients && holdsSpace(purposeSpaces, kPurposeClientsID)) continue;
        if (auto space = categorySpace(category)) categorySpaces.push_back(std::move(*space));
    }
    // The order also decides what survives the limit below. With the habit unset or
    // sortIntoFolders, purposes lead and categories are cut first; with another habit it is the
    // reverse.
    const bool purposesFirst = !answers.habit || answers.habit == InboxHabit::sortIntoFolders;
    std::vector<PlannedSpace> spaces = purposesFirst ? std::move(purposeSpaces) : std::move(categorySpaces);
    // Refers to the list that was not moved into `spaces` on the line before, so the two
    // conditions must stay opposite.
    std::vector<PlannedSpace>& after = purposesFirst ? categorySpaces : purposeSpaces;
    std::move(after.begin(), after.end(), std::back_inserter(spaces));
    if (spaces.size() > spaceLimit) spaces.resize(spaceLimit);
    return spaces;
}

// Collects candidates from the best fit down, repeats included, then drops ids already taken and
// cuts the rest at the limit. A candidate's place in this order decides whether it is offered.
std::vector<PlannedSpace> OnboardingPlan::suggestions(const OnboardingAnswers& answers,
                                                      const std::vector<PlannedSpace>& besides) {
    const auto& purposes = answers.purposes;
    // No purpose chosen counts as personal, so the family, finance and shopping ideas then lead
    // the list.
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
            // Dereferenced without a check, which holds because these three categories have looks.
            // Tool notifications must not join this list.
            candidates.push_back(*categorySpace(category));
        }
    }
    // Goes through every category again. Those added above for working users are repeats here and
    // keep their earlier place.
    for (const OnboardingMailCategory category : allCases<OnboardingMailCategory>()) {
        if (auto space = categorySpace(category)) candidates.push_back(std::move(*space));
    }
    // Users without a personal purpose still get these ideas, but last, where the limit cuts
    // first.
    if (!personal) addPersonalIdeas();

    std::set<std::string> taken;
    for (const PlannedSpace& space : besides) taken.insert(space.id);
    // The two Clients spaces have different ids, so the purpose's id must block the category's by
    // hand.
    if (taken.contains(std::string(kPurposeClientsID))) taken.insert(std::string(kCategoryClientsID));
    std::vector<PlannedSpace> kept;
    for (PlannedSpace& candidate : candidates) {
        // The insert fails for an id seen before, whether among the spaces passed in or earlier
        // candidates. So team, added for a working user and again with all categories, is kept
        // once.
        if (taken.insert(candidate.id).second) kept.push_back(std::move(candidate));
    }
    if (kept.size() > suggestionLimit) kept.resize(suggestionLimit);
    return kept;
}

// Explicit ticks decide alone once they exist, even for entries of `spaces`.
bool OnboardingPlan::isTicked(std::string_view id) const {
    if (ticks) return ticks->contains(std::string(id));
    return holdsSpace(spaces, id);
}

// Keeps plan order, spaces before further entries, whatever the order of the ids in `ticks`. It
// goes by entries, so a ticked id without an entry adds nothing.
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
    // Both counts must stay below the limit: unticked spaces still take up room in `spaces`, and
    // ticked further entries count although they lie outside it.
    return spaces.size() < tickLimit && tickedSpaces().size() < tickLimit;
}

bool OnboardingPlan::containsSpace(std::string_view id) const {
    return holdsSpace(spaces, id) || (more && holdsSpace(*more, id));
}

std::vector<PlannedSpace> OnboardingPlan::allSpaces() const {
    std::vector<PlannedSpace> entries = spaces;
    const std::vector<PlannedSpace>& further = suggestions();
    entries.insert(entries.end(), further.begin(), further.end());
    return entries;
}

const std::vector<PlannedSpace>& OnboardingPlan::suggestions() const noexcept {
    // An empty list that lives as long as the program allows returning a reference when `more` is
    // unset. Otherwise the reference points into `more` and ends when that is replaced.
    static const std::vector<PlannedSpace> none;
    return more ? *more : none;
}

// The empty further list leaves `more` and `ticks` unset in the new plan, so every space it keeps
// counts as chosen and the unticked ones are gone.
OnboardingPlan OnboardingPlan::applied() const { return OnboardingPlan(tickedSpaces(), defaults, {}); }

std::string OnboardingPlan::cleanName(std::string_view name) {
    std::string cleaned = singleSpaced(name);
    // The limit counts grapheme clusters while resize counts bytes, so the prefix length converts
    // between them and no character is cut in two.
    cleaned.resize(graphemePrefixLength(cleaned, nameLimit));
    return cleaned;
}

// Answers whether the entry is ticked afterwards. An unknown id gives false and changes nothing.
bool OnboardingPlan::toggleTick(std::string_view id) {
    if (!containsSpace(id)) return false;
    // The first toggle turns the implicit choice into an explicit one; starting from an empty set
    // would untick the other spaces.
    std::set<std::string> ticked = ticks ? *ticks : planEntryIDs(spaces);
    const std::string key(id);
    // Erasing comes first, so unticking works even at the limit. If nothing was erased the entry
    // was unticked, and it is added only while there is room; at the limit the call returns false.
    if (ticked.erase(key) == 0 && ticked.size() < tickLimit) ticked.insert(key);
    const bool isOn = ticked.contains(key);
    ticks = std::move(ticked);
    return isOn;
}

void OnboardingPlan::rename(std::string_view id, std::string_view name) {
    std::string cleaned = cleanName(name);
    // A name that is empty after cleaning leaves the old one in place.
    if (cleaned.empty()) return;
    if (const auto index = planEntryIndex(spaces, id)) {
        spaces[*index].name = std::move(cleaned);
    } else if (const auto further = more ? planEntryIndex(*more, id) : std::nullopt) {
        (*more)[*further].name = std::move(cleaned);
    }
}

std::optional<std::string> OnboardingPlan::addCustomSpace(std::string_view name) {
    if (!canTickMore()) return std::nullopt;
    // Takes the lowest free number over both lists: with custom-1 and custom-3 present the new id
    // is custom-2.
    std::size_t number = 1;
    while (containsSpace("custom-" + std::to_string(number))) ++number;
    std::string id = "custom-" + std::to_string(number);
    // The name is cleaned and cut as in rename, but an empty one is accepted here.
    spaces.push_back(PlannedSpace::make(id, cleanName(name), Icon::label, PlannedSpace::Custom{}));
    // Without explicit ticks the new space is ticked by being among the spaces.
    if (ticks) ticks->insert(id);
    return id;
}

// Swaps the entry with the one at the target place and leaves those between alone: moving A by 2
// in A B C gives C B A. A target outside the list changes nothing in `spaces`.
void OnboardingPlan::moveBy(std::string_view id, std::ptrdiff_t offset) {
    if (const auto index = planEntryIndex(spaces, id)) {
        if (const auto target = shiftedIndex(*index, offset, spaces.size())) std::swap(spaces[*index], spaces[*target]);
        return;
    }
    const auto index = more ? planEntryIndex(*more, id) : std::nullopt;
    if (!index) return;
    // A step up past the first further entry leaves that list and joins the end of `spaces`. The
    // size of the step does not matter: from index 0, -1 and -5 both land there.
    if (movesBeforeFirst(*index, offset)) {
        moveTo(id, static_cast<std::ptrdiff_t>(spaces.size()));
    } else if (const auto target = shiftedIndex(*index, offset, more->size())) {
        std::swap((*more)[*index], (*more)[*target]);
    }
}

void OnboardingPlan::moveTo(std::string_view id, std::ptrdiff_t position) {
    PlannedSpace entry;
    if (const auto index = planEntryIndex(spaces, id)) {
        // The id may be a view into this very entry, so it must not be read once the entry has
        // been moved.
        entry = std::move(spaces[*index]);
        spaces.erase(spaces.begin() + static_cast<std::ptrdiff_t>(*index));
    } else if (const auto further = more ? planEntryIndex(*more, id) : std::nullopt) {
        entry = std::move((*more)[*further]);
        more->erase(more->begin() + static_cast<std::ptrdiff_t>(*further));
    } else {
        return;
    }
    // Clamped after the removal, so the position counts places in the list without the entry:
    // moving A to 1 in A B C gives B A C. Negative positions mean the front and too large ones the
    // end.
    const auto place = std::clamp<std::ptrdiff_t>(position, 0, static_cast<std::ptrdiff_t>(spaces.size()));
    spaces.insert(spaces.begin() + place, std::move(entry));
}

void OnboardingPlan::merge(const std::vector<GmailLabelOffer>& labels) {
    // This may refer to `more` itself, so `more` must not change until the new list is complete.
    const std::vector<PlannedSpace>& current = suggestions();
    const std::set<std::string> ticked = ticks ? *ticks : planEntryIDs(spaces);
    const auto isTickedHere = [&](const PlannedSpace& space) { return ticked.contains(space.id); };

    // Ticked ordinary suggestions count as chosen, so no label repeats them.
    std::vector<PlannedSpace> existing = spaces;
    std::copy_if(current.begin(), current.end(), std::back_inserter(existing),
                 [&](const PlannedSpace& space) { return !isLabelSpace(space) && isTickedHere(space); });
    // Offers are worked out against the spaces and the ticked ordinary suggestions, so unticked
    // suggestions do not hold a label back.
    const std::vector<PlannedSpace> offered = GmailLabelOffer::plannedSpaces(labels, existing);

    std::vector<PlannedSpace> next;
    for (const PlannedSpace& space : offered) {
        const auto earlier = planEntryIndex(current, space.id);
        // A label offered before keeps its earlier entry, and with it a name the user has changed.
        next.push_back(earlier ? current[*earlier] : space);
    }
    // Ticked labels that are no longer offered stay in the plan, after the offered ones; unticked
    // ones disappear.
    for (const PlannedSpace& space : current) {
        if (isLabelSpace(space) && isTickedHere(space) && !planEntryIndex(next, space.id)) next.push_back(space);
    }
    for (const PlannedSpace& space : current) {
        if (isLabelSpace(space)) continue;
        const std::string_view name = trimSpacesAndTabs(space.name);
        const bool repeatsLabel = std::any_of(offered.begin(), offered.end(), [&](const PlannedSpace& label) {
            return detail::namesSpaceOrLabel(label, name);
        });
        // A ticked suggestion is always kept. An unticked one gives way when an offered label
        // already carries its name.
        if (isTickedHere(space) || !repeatsLabel) next.push_back(space);
    }
    // Leaves early so that an unchanged list does not turn unset ticks into explicit ones.
    if (next == current) return;

    more = std::move(next);
    std::set<std::string> kept;
    // Drops the ticks of entries that are gone. This has to follow the assignment to `more`, which
    // containsSpace searches. Labels new to the plan arrive unticked.
    std::copy_if(ticked.begin(), ticked.end(), std::inserter(kept, kept.end()),
                 [&](const std::string& id) { return containsSpace(id); });
    ticks = std::move(kept);
}

void to_json(nlohmann::json& json, const PlannedDefaults& defaults) {
    auto object = nlohmann::json::object();
    object["density"] = defaults.density;
    object["folded"] = defaults.folded;
    object["keyHints"] = std::string(rawValue(defaults.keyHints));
    object["notifications"] = std::string(rawValue(defaults.notifications));
    // Unset values leave their key out, so reading can tell an unanswered choice from a false one.
    JSONFields::putIfPresent(object, "images", defaults.images);
    JSONFields::putIfPresent(object, "writing", defaults.writing);
    JSONFields::putIfPresent(object, "translation", defaults.translation);
    JSONFields::putIfPresent(object, "habitNote", defaults.habitNote);
    json = std::move(object);
}

void from_json(const nlohmann::json& json, PlannedDefaults& defaults) {
    // Fills a separate value first, so the caller's defaults stay as they were if a read throws.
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
    // Unset and empty ticks must stay distinct: without the key all spaces are chosen, while an
    // empty list means that none is.
    JSONFields::putIfPresent(object, "ticks", plan.ticks);
    json = std::move(object);
}

void from_json(const nlohmann::json& json, OnboardingPlan& plan) {
    // As with the defaults, the target is replaced only after every part has been read.
    OnboardingPlan read;
    read.spaces = plannedSpacesOf(JSONFields::member(json, "spaces"));
    read.defaults = JSONFields::member(json, "defaults").get<PlannedDefaults>();
    read.more = JSONFields::optionalValue(json, "more", plannedSpacesOf);
    read.ticks = JSONFields::optionalValue(json, "ticks", textSet);
    plan = std::move(read);
}

}  // namespace velmo
