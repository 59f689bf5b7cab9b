// The rows of the snooze and add-to-space trays and what choosing one does, and the space
// editor's heading.
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "core/sending/snooze_time.hpp"
#include "platform/async/task.hpp"
#include "platform/format/date_formatter.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/triage/triage_model.hpp"
#include "ui/sources/space_editing.hpp"

namespace velmo {
namespace {

// The row built from typed text carries this id, which tells snoozeDate to read the text again
// rather than search the ready times.
constexpr const char* kTypedSnoozeRow = "typed";
constexpr const char* kNoSnoozeTime = "No time in that. Try “fri 9am” or “in 2 weeks”.";
// Keys exist for the first nine spaces only.
constexpr std::size_t kKeyedSpaces = 9;

// The rules go in one at a time; the store reports nothing back.
asio::awaitable<void> addRulesInOrder(std::shared_ptr<SpaceEditing> service, std::vector<SpaceRuleSummary> rules,
                                      std::string spaceID) {
    // addSpaceRules passes the service on unchecked, so a null one ends here with no rule added.
    if (!service) co_return;
    // Both the list and the space id are taken by value: the coroutine owns them, so the
    // references stay valid across each wait.
    for (const SpaceRuleSummary& rule : rules) co_await service->addRule(rule, spaceID);
}

// 1 to 9 for a character whose whole-number value is that, in any script's digits.
std::optional<std::size_t> spaceDigit(const std::string& character) {
    // Exactly one code point is accepted. Malformed UTF-8 makes first negative, and "12" leaves
    // offset at 1 with a size of 2, so both give nothing. An empty string fails too: its
    // terminating null is read and offset becomes 1 against a size of 0.
    int32_t offset = 0;
    UChar32 first = 0;
    U8_NEXT(character.data(), offset, static_cast<int32_t>(character.size()), first);
    if (first < 0 || offset != static_cast<int32_t>(character.size())) return std::nullopt;
    const double value = u_getNumericValue(first);
    // Comparing with whole numbers refuses zero, fractions such as ½ (0.5) and characters without
    // a numeric value, which ICU reports as a negative number. An Arabic-Indic three gives 3.
    for (std::size_t n = 1; n <= kKeyedSpaces; ++n) {
        if (value == static_cast<double>(n)) return n;
    }
    return std::nullopt;
}

}  // namespace

// Typed text replaces the ready times with a single row. An empty result means the text could not
// be read as a time, and snoozeError depends on that.
std::vector<TriageOption> TriageModel::snoozeOptions() const {
    const std::string_view typed = trimSpacesAndTabs(inbox_.snoozeText.get());
    const Date now = inbox_.clock();
    if (!typed.empty()) {
        const auto date = SnoozeTime::parse(typed, now, inbox_.calendar);
        if (!date) return {};
        return {TriageOption{.id = kTypedSnoozeRow, .title = snoozeDetail(*date)}};
    }
    std::vector<TriageOption> rows;
    for (const SnoozePreset& preset : SnoozeTime::presets(now, inbox_.calendar)) {
        rows.push_back(TriageOption{
            .id = std::string(rawValue(preset.id)), .title = preset.title, .detail = snoozeDetail(preset.date)});
    }
    return rows;
}

// Blank text is no problem, since it brings up the ready times. Otherwise the typed text is parsed
// once more through snoozeOptions, so the message and the rows cannot disagree.
std::optional<std::string> TriageModel::snoozeError() const {
    const auto& open = inbox_.tray.get();
    if (!open || !std::holds_alternative<InboxTray::Snooze>(open->value)) return std::nullopt;
    if (trimSpacesAndTabs(inbox_.snoozeText.get()).empty() || !snoozeOptions().empty()) return std::nullopt;
    return kNoSnoozeTime;
}

std::string TriageModel::snoozeDetail(Date date) const {
    const Calendar& calendar = inbox_.calendar;
    const Locale& locale = inbox_.locale;
    const Date now = inbox_.clock();
    const std::string time = DateFormatter("jm", locale, calendar).string(date);
    // Counting from midnight to midnight compares calendar days, not spans of 24 hours: at noon, 9
    // AM the next day is 21 hours off but one day ahead.
    const auto days =
        calendar.difference(Calendar::Component::day, calendar.startOfDay(now), calendar.startOfDay(date));
    if (!days || *days == 0) return "Today " + time;
    // The weekday alone is clear for six days at most; the seventh has the same name as today.
    // Past days give a negative count and fall through to the date.
    if (*days >= 1 && *days <= 6) return DateFormatter("EEE", locale, calendar).string(date) + " " + time;
    const bool isThisYear =
        calendar.component(Calendar::Component::year, date) == calendar.component(Calendar::Component::year, now);
    return DateFormatter(isThisYear ? "MMMd" : "yMMMd", locale, calendar).string(date) + ", " + time;
}

// An option carries only an id and words, so the date is worked out again from the current clock
// and text. An id that matches no row gives nothing.
std::optional<TriageModel::Date> TriageModel::snoozeDate(const TriageOption& option) const {
    const Date now = inbox_.clock();
    if (option.id == kTypedSnoozeRow) {
        return SnoozeTime::parse(trimSpacesAndTabs(inbox_.snoozeText.get()), now, inbox_.calendar);
    }
    for (const SnoozePreset& preset : SnoozeTime::presets(now, inbox_.calendar)) {
        if (rawValue(preset.id) == option.id) return preset.date;
    }
    return std::nullopt;
}

// The thread being read takes precedence over the selected rows. Rows without a thread are skipped
// and do not count towards the limit.
std::vector<ThreadSummary> TriageModel::inspectedTargets() const {
    if (auto target = readingTarget()) return {std::move(*target)};
    // Only the inspected rows are read from the layout, however long the selection.
    std::vector<ThreadSummary> inspected;
    for (const auto row : triageRows()) {
        if (inspected.size() == kInspectedTargets) break;
        if (auto thread = inbox_.layout->thread(row)) inspected.push_back(std::move(*thread));
    }
    return inspected;
}

// Spaces come first and in sidebar order. handleSpaceTrayDigit relies on this, because it turns a
// digit straight into a row index.
std::vector<TriageOption> TriageModel::spaceOptions() const {
    const auto targets = inspectedTargets();
    std::vector<TriageOption> rows;
    for (const SpaceSummary& space : inbox_.sidebar->spaces) {
        TriageOption row{.id = space.id, .title = space.name, .icon = space.icon, .tint = space.tint};
        // The size before the push is this row's index: index 0 gets "1", index 8 gets "9", and
        // index 9 gets no key.
        if (rows.size() < kKeyedSpaces) row.key = std::to_string(rows.size() + 1);
        const auto holdsSpace = [&](const ThreadSummary& thread) {
            return std::find(thread.spaceIDs.begin(), thread.spaceIDs.end(), space.id) != thread.spaceIDs.end();
        };
        // all_of is true for an empty range, so without the first test each space would be marked
        // when there are no targets.
        const bool holdsAll = !targets.empty() && std::all_of(targets.begin(), targets.end(), holdsSpace);
        // This is more than a label: chooseSpaceOption takes any detail on a space row to mean
        // removal.
        if (holdsAll) row.detail = "Added";
        rows.push_back(std::move(row));
    }
    if (spaceEditing) {
        rows.push_back(TriageOption{.id = std::string(kNewSpaceOptionID),
                                    .title = "New space…",
                                    .key = std::string(SpaceTrayKeys::newSpace),
                                    .glyph = Glyph::plus});
    }
    return rows;
}

void TriageModel::chooseSnoozeOption(const TriageOption& option) {
    // The shown time may have aged while the tray stood open: the date is taken now.
    const auto date = snoozeDate(option);
    if (!date) return;
    host_.closeTray();
    triage(ThreadAction::snooze(*date));
}

void TriageModel::chooseSpaceOption(const TriageOption& option) {
    if (option.id == kNewSpaceOptionID) {
        beginNamingSpace();
        return;
    }
    // Read before the tray closes, which clears the toggles.
    std::vector<SpaceRuleSummary> rules = alwaysRules();
    host_.closeTray();
    // A marked space holds every chosen thread already: choosing it takes them out again.
    if (option.detail) {
        triage(ThreadAction::removeFromSpace(option.id));
        return;
    }
    triage(ThreadAction::addToSpace(option.id));
    if (rules.empty() || !spaceEditing) return;
    // The task holds the service, rules and id itself and never touches the model. The coroutine
    // then gets its own copies, so it does not depend on the lambda's captures.
    Task::spawn(inbox_.mainExecutor, [service = spaceEditing, rules = std::move(rules), spaceID = option.id]() {
        return addRulesInOrder(service, rules, spaceID);
    });
}

// This is a plain function that returns a coroutine. As a coroutine itself it would read
// spaceEditing only once awaited, when the model might be gone.
asio::awaitable<void> TriageModel::addSpaceRules(std::vector<SpaceRuleSummary> rules, std::string spaceID) {
    // The service is taken now, so the model may go while the rules are added.
    return addRulesInOrder(spaceEditing, std::move(rules), std::move(spaceID));
}

// Returns whether the key was used up; false leaves it to the caller.
bool TriageModel::handleSpaceTrayDigit(const InboxKey& key) {
    // While naming, a digit is part of the name.
    if (typeInSpaceTray(key)) return true;
    const auto& open = inbox_.tray.get();
    if (!open || !std::holds_alternative<InboxTray::Space>(open->value) || isNamingSpace.get()) return false;
    const auto* character = std::get_if<std::string>(&key.value);
    if (!character) return false;
    const auto digit = spaceDigit(*character);
    // The check against the sidebar keeps digits off "New space…": with two spaces that is the
    // third row, and "3" must not choose it.
    if (!digit || inbox_.sidebar->spaces.size() < *digit || spaceOptions().size() < *digit) return false;
    chooseTriageTrayOption(static_cast<int>(*digit) - 1);
    return true;
}

// Works on the threads passed in, whatever is selected. An empty list sends no action.
void TriageModel::addThreads(const std::vector<ThreadSummary>& threads, const std::string& spaceID) {
    if (!actions || threads.empty()) return;
    std::vector<ThreadID> ids;
    ids.reserve(threads.size());
    for (const ThreadSummary& thread : threads) ids.push_back(thread.id);
    performAction(ThreadAction::addToSpace(spaceID), std::move(ids), true);
}

std::optional<std::string> TriageModel::spaceEditorTitle() const {
    const auto& editor = spaceEditor.get();
    if (!editor) return std::nullopt;
    if (std::holds_alternative<SpaceEditorState::IconStep>(editor->step)) return "Choose an icon";
    // The step decides the heading before the purpose does, so picking an icon while editing a
    // space still reads "Choose an icon".
    if (const auto* choosing = std::get_if<SpaceEditorState::TemplateStep>(&editor->step)) {
        switch (choosing->spaceTemplate) {
            case SpaceTemplate::myTeam:
                return "Your team";
            case SpaceTemplate::vips:
                return "Pick your VIPs";
            case SpaceTemplate::fromTools:
                return "Pick your tools";
        }
    }
    const auto* editing = std::get_if<SpaceEditorState::Edit>(&editor->purpose);
    if (!editing) return "New space";
    // While a new name is typed the heading keeps the one the sidebar shows.
    const auto& names = inbox_.spaceNames;
    if (const auto found = names.find(editing->spaceID); found != names.end()) return "Edit " + found->second;
    return "Edit " + std::string(trimWhitespaceAndNewlines(editor->name));
}

}  // namespace velmo
