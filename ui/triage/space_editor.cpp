// The space editor tray: opening it on a new or stored space, its fields, steps and keys, and the
// save that shows the space in the sidebar at once and takes it back when the store refuses.
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/async/task.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/triage/triage_model.hpp"
#include "ui/sources/space_editing.hpp"
#include "ui/sources/thread_actions.hpp"

namespace velmo {
namespace {

constexpr const char* kNameHint = "Give the space a name.";
constexpr const char* kTakenNameHint = "There is a space with that name.";
// The stored rules are what a save replaces: without them the editor waits, or refuses.
constexpr const char* kRulesLoadingHint = "The space’s rules are still loading.";
constexpr const char* kRulesUnknownHint = "Couldn’t read this space’s rules. Close the editor and try again.";

// The tasks hold the model weakly and the service strongly; an answer for a gone model is dropped.
asio::awaitable<void> loadRules(std::weak_ptr<TriageModel> weak, std::shared_ptr<SpaceEditing> service,
                                std::uint64_t serial, std::string spaceID) {
    // The arguments are taken by value, so they live in the coroutine's own frame through the
    // wait. The model is locked only once the answer is here, so a slow read does not keep a
    // closed model alive.
    auto rules = co_await service->rules(spaceID);
    if (const auto model = weak.lock()) model->takeSpaceRules(serial, spaceID, std::move(rules));
}

// Runs as the Save that saveSpace hands to showAndSave. finishSpaceSave is called before this task
// ends, so the edit is still held over the sidebar when a failure lays the old values on top of
// it.
asio::awaitable<void> storeSpace(std::weak_ptr<TriageModel> weak, std::shared_ptr<SpaceEditing> service,
                                 std::optional<SpaceEdit> before, SpaceEdit after) {
    const bool saved = co_await service->saveSpace(after);
    if (const auto model = weak.lock()) model->finishSpaceSave(before, after, saved);
}

// The threads go in once the space is stored: their label is found through it.
asio::awaitable<void> storeQuietly(std::shared_ptr<SpaceEditing> service, SpaceEdit edit,
                                   std::shared_ptr<ThreadActions> actions = nullptr, std::vector<ThreadID> threads = {}) {
    // The id is copied first because the next line moves the whole edit into the store's call.
    const std::string spaceID = edit.id;
    co_await service->saveSpace(std::move(edit));
    if (!actions || threads.empty()) co_return;
    ThreadAction adding = ThreadAction::addToSpace(spaceID);
    co_await actions->perform(std::move(adding), std::move(threads));
}

// The first space of the sidebar with that id; changeable through a changeable sidebar.
template <class Sidebar>
auto* listedSpace(Sidebar& sidebar, const std::string& spaceID) {
    // The pointer leads into the sidebar's own vector, so use it at once and drop it before spaces
    // are added, removed or replaced by a new snapshot. A null result means the id is not listed.
    const auto found = std::find_if(sidebar.spaces.begin(), sidebar.spaces.end(),
                                    [&](const SpaceSummary& listed) { return listed.id == spaceID; });
    return found == sidebar.spaces.end() ? nullptr : &*found;
}

// True for the editor of a new space and of a stored one alike. Callers ask it beside spaceEditor,
// since the editor's state does not say which tray is up.
bool isEditorTray(const std::optional<InboxTray>& tray) {
    return tray && std::holds_alternative<InboxTray::SpaceEditor>(tray->value);
}

bool isForm(const SpaceEditorState& editor) { return std::holds_alternative<SpaceEditorState::FormStep>(editor.step); }

// What the editor's fields take from a typed key: letters, numbers, punctuation and the space.
bool isTypable(const std::string& character) {
    if (character == " ") return true;
    if (character.empty()) return false;
    // U8_NEXT decodes one code point and gives a negative value for broken UTF-8. The first code
    // point decides for the whole string, so a letter followed by a combining accent passes as
    // that letter.
    int32_t offset = 0;
    UChar32 first = 0;
    U8_NEXT(character.data(), offset, static_cast<int32_t>(character.size()), first);
    if (first < 0) return false;
    // Symbols are left out of the mask: "@", "." and "-" count as punctuation and pass, while "+",
    // "$" and emoji are symbols and are refused.
    return (U_GET_GC_MASK(first) & (U_GC_L_MASK | U_GC_N_MASK | U_GC_P_MASK)) != 0;
}

// 1 to 3 for a character whose whole-number value is that, in any script's digits.
std::optional<int> templateDigit(const std::string& character) {
    int32_t offset = 0;
    UChar32 first = 0;
    U8_NEXT(character.data(), offset, static_cast<int32_t>(character.size()), first);
    // The string must be exactly one code point, so "12" is refused although it starts with 1. For
    // an empty string the macro reads the closing zero and moves offset to 1, which differs from
    // the size 0, so that is refused too.
    if (first < 0 || offset != static_cast<int32_t>(character.size())) return std::nullopt;
    // The value is a double because some characters stand for fractions: "½" gives 0.5 and matches
    // none of the three. An Arabic-Indic two gives 2.0 and is taken like "2".
    const double value = u_getNumericValue(first);
    if (value == 1.0 || value == 2.0 || value == 3.0) return static_cast<int>(value);
    return std::nullopt;
}

}  // namespace

// Replaces the editor's whole state, so nothing typed in an earlier editor carries over. A stored
// space shows its name, icon and tint from the sidebar at once, while its rules follow through
// loadRules and takeSpaceRules.
void TriageModel::openSpaceEditor(const std::optional<std::string>& spaceID, SpaceEditorState::Field focus) {
    if (!spaceEditing) return;
    SpaceEditorState editor{.focus = focus};
    if (spaceID) {
        const SpaceSummary* space = listedSpace(inbox_.sidebar.get(), *spaceID);
        // Leaves before the tray, the serial or the state is touched, so an editor that is already
        // open stays as it was.
        if (!space) return;
        editor.purpose = SpaceEditorState::Edit{*spaceID};
        editor.name = space->name;
        editor.icon = space->icon;
        editor.tint = space->tint;
        // Set before the read starts, so that saveSpace refuses from the first moment and cannot
        // write the still empty rule list.
        editor.isLoading = true;
    }
    host_.openTray(InboxTray{InboxTray::SpaceEditor{spaceID}});
    // Counts every opening, also that of a new space. If s1 is opened, closed and opened again,
    // the first read's answer carries the older number and is dropped, though the space id is the
    // same.
    const std::uint64_t serial = ++spaceEditorSerial;
    spaceEditor.set(std::move(editor));
    if (spaceID) {
        // The lambda is no coroutine itself: it passes copies on to loadRules, whose frame keeps
        // them, so the wait does not depend on the lambda or on the caller's string.
        Task::spawn(inbox_.mainExecutor, [weak = weakSelf(), service = spaceEditing, serial, id = *spaceID] {
            return loadRules(weak, service, serial, id);
        });
    }
}

// Takes the answer only for the opening that asked and only while it is loading, so a late or
// second answer cannot overwrite rules the user has begun to change.
void TriageModel::takeSpaceRules(std::uint64_t editorSerial, const std::string& spaceID,
                                 std::optional<std::vector<SpaceRuleSummary>> rules) {
    const auto& editor = spaceEditor.get();
    if (!editor || editorSerial != spaceEditorSerial || !editor->isLoading) return;
    const auto* editing = std::get_if<SpaceEditorState::Edit>(&editor->purpose);
    if (!editing || editing->spaceID != spaceID) return;
    spaceEditor.edit([&](std::optional<SpaceEditorState>& state) {
        state->isLoading = false;
        if (rules) {
            // Copied here and moved on the next line; the other way round would leave the shown
            // list empty. From now on rules follows the user's changes, while original stays what
            // saveSpace compares against.
            state->rules = *rules;
            state->original = std::move(rules);
        } else {
            // The flag outlives the hint: typing a name clears the hint, but saveSpace still
            // refuses until the editor is opened again.
            state->rulesUnknown = true;
            state->hint = kRulesUnknownHint;
        }
    });
}

void TriageModel::toggleNewSpaceEditor() {
    // Matches only the editor without a space id. While a stored space is being edited, the toggle
    // opens a blank new-space editor instead of closing the tray.
    if (inbox_.tray.get() == InboxTray{InboxTray::SpaceEditor{}}) {
        host_.closeTray();
    } else {
        openSpaceEditor(std::nullopt, SpaceEditorState::Field::name);
    }
}

void TriageModel::newSpace(SpaceTemplate spaceTemplate) {
    openSpaceEditor(std::nullopt, SpaceEditorState::Field::name);
    // Comes after the opening, which would replace any state the template had set.
    chooseTemplate(spaceTemplate);
}

std::string TriageModel::spaceName() const { return spaceEditor.get() ? spaceEditor.get()->name : std::string(); }

// Typing takes back the last hint, as it spoke of the text before. If its cause remains, the next
// save sets it again.
void TriageModel::setSpaceName(std::string name) {
    if (!spaceEditor.get()) return;
    spaceEditor.edit([&](std::optional<SpaceEditorState>& state) {
        state->name = std::move(name);
        state->hint.reset();
    });
}

std::string TriageModel::spaceRuleText() const {
    return spaceEditor.get() ? spaceEditor.get()->ruleText : std::string();
}

void TriageModel::setSpaceRuleText(std::string text) {
    if (!spaceEditor.get()) return;
    spaceEditor.edit([&](std::optional<SpaceEditorState>& state) {
        state->ruleText = std::move(text);
        state->hint.reset();
    });
}

void TriageModel::showIconStep() {
    if (!isEditorTray(inbox_.tray.get()) || !spaceEditor.get()) return;
    spaceEditor.edit([](std::optional<SpaceEditorState>& state) { state->step = SpaceEditorState::IconStep{}; });
    // An old search is emptied before the options are read, because trayHighlight is an index into
    // that list and confirmSpaceEditor later hands it to chooseEditorIcon. An icon missing from
    // the options puts the highlight on 0.
    inbox_.iconSearch.set("");
    const auto icons = host_.iconOptions();
    const auto found = std::find(icons.begin(), icons.end(), spaceEditor.get()->icon);
    inbox_.trayHighlight.set(found == icons.end() ? 0 : static_cast<int>(found - icons.begin()));
}

void TriageModel::removeSpaceRule(SpaceRuleSummary::Kind kind, const std::string& value) {
    if (!spaceEditor.get()) return;
    spaceEditor.edit([&](std::optional<SpaceEditorState>& state) { state->removeRule(kind, value); });
}

// What Return does depends on the step. In the form with "label Team" typed, the first call turns
// it into a rule and the second finds the field empty and saves. Text that reads as no rule stays
// in the field, so another Return brings the hint again and saves nothing.
void TriageModel::confirmSpaceEditor() {
    const auto& editor = spaceEditor.get();
    if (!editor || !isEditorTray(inbox_.tray.get())) return;
    if (std::holds_alternative<SpaceEditorState::IconStep>(editor->step)) {
        host_.chooseEditorIcon(inbox_.trayHighlight.get());
    } else if (std::holds_alternative<SpaceEditorState::TemplateStep>(editor->step)) {
        applySuggestions();
    } else if (!trimSpacesAndTabs(editor->ruleText).empty()) {
        // The first Return makes the typed rule; the next one saves.
        spaceEditor.edit([](std::optional<SpaceEditorState>& state) { state->commitRuleText(); });
    } else {
        saveSpace();
    }
}

// False means the key was not used here, which includes a digit while no templates are offered.
bool TriageModel::handleSpaceEditorCommandKey(const std::string& character) {
    const auto& editor = spaceEditor.get();
    if (!editor || !isForm(*editor) || !isEditorTray(inbox_.tray.get())) {
        return false;
    }
    if (character == "i") {
        showIconStep();
        return true;
    }
    const auto digit = templateDigit(character);
    if (!digit || !canStartFromTemplate()) return false;
    // The enum counts from 0 in the order of the keys: key 2 becomes value 1, which is vips.
    // Reordering SpaceTemplate would change what the keys start.
    chooseTemplate(static_cast<SpaceTemplate>(*digit - 1));
    return true;
}

bool TriageModel::canStartFromTemplate() const { return spaceEditing && spaceEditing->offersTemplates(); }

// True means the character was used up. The tray for adding to a space is asked first, because it
// works without any editor state.
bool TriageModel::typeInSpaceTray(const InboxKey& key) {
    const auto* character = std::get_if<std::string>(&key.value);
    if (character && inbox_.tray.get() && std::holds_alternative<InboxTray::Space>(inbox_.tray.get()->value)) {
        return typeInAddToSpaceTray(*character);
    }
    const auto& editor = spaceEditor.get();
    if (!character || !editor || !isEditorTray(inbox_.tray.get())) {
        return false;
    }
    if (std::holds_alternative<SpaceEditorState::TemplateStep>(editor->step)) {
        // In the checklist the space bar ticks the highlighted row; other characters are turned
        // away rather than typed into a field that is not shown.
        if (*character != " ") return false;
        toggleSuggestion(editor->highlight);
        return true;
    }
    if (!isForm(*editor) || !isTypable(*character)) return false;
    if (editor->focus == SpaceEditorState::Field::name) {
        // The sum is a new string made before the setter changes the state that editor refers to.
        setSpaceName(editor->name + *character);
    } else {
        setSpaceRuleText(editor->ruleText + *character);
    }
    return true;
}

bool TriageModel::typeInAddToSpaceTray(const std::string& character) {
    // Naming is tested before the shortcuts; otherwise a shortcut's letter could not be typed in a
    // name.
    if (isNamingSpace.get()) {
        // Every typable key is part of the name, the tray's own letters and digits too.
        if (!isTypable(character)) return false;
        newSpaceName.set(newSpaceName.get() + character);
        return true;
    }
    const std::string pressed = uppercased(character);
    if (pressed == SpaceTrayKeys::newSpace) {
        if (!spaceEditing) return false;
        beginNamingSpace();
        return true;
    }
    if (pressed == SpaceTrayKeys::sender) {
        // Without exactly one sender to act on, the key is reported as unused instead of being
        // swallowed. The domain key below does the same.
        if (!soleTargetSender()) return false;
        toggleAlwaysForSender();
        return true;
    }
    if (pressed == SpaceTrayKeys::domain) {
        if (!soleTargetDomain()) return false;
        toggleAlwaysForDomain();
        return true;
    }
    return false;
}

void TriageModel::saveSpace() {
    if (!spaceEditing || !spaceEditor.get()) return;
    // The checks run on a copy. Every way out before the tray closes puts the copy back, so a rule
    // that was just committed and the new hint reach the screen together.
    SpaceEditorState editor = *spaceEditor.get();
    // A failed check keeps what the commit made: the copy goes back with its hint.
    const auto refuse = [&](const char* hint) {
        editor.hint = hint;
        spaceEditor.set(std::move(editor));
    };
    if (!editor.commitRuleText()) {
        spaceEditor.set(std::move(editor));
        return;
    }
    if (editor.isLoading) return refuse(kRulesLoadingHint);
    if (editor.rulesUnknown) return refuse(kRulesUnknownHint);
    const std::string name(trimWhitespaceAndNewlines(editor.name));
    if (name.empty()) return refuse(kNameHint);
    // Points into the copy that refuse moves away, so it must not be used after a refusal; each
    // refusal returns at once.
    const auto* editing = std::get_if<SpaceEditorState::Edit>(&editor.purpose);
    const std::string folded = lowercased(name);
    for (const SpaceSummary& space : inbox_.sidebar->spaces) {
        // A space does not clash with itself, so "Work" can become "WORK", while "hOME" for
        // another space folds to "home" and meets "Home".
        if (editing && space.id == editing->spaceID) continue;
        if (lowercased(space.name) == folded) return refuse(kTakenNameHint);
    }

    const SpaceEdit after{editing ? editing->spaceID : makeSpaceID(), name, editor.icon, editor.tint, editor.rules};
    // Pairs what the sidebar shows now with the rules read at opening. It stays empty for a new
    // space, and also for an edited one that has left the sidebar since, which finishSpaceSave
    // then handles like a new one.
    std::optional<SpaceEdit> before;
    if (editing) {
        if (const SpaceSummary* space = listedSpace(inbox_.sidebar.get(), editing->spaceID)) {
            before = SpaceEdit{space->id, space->name, space->icon, space->tint,
                               editor.original.value_or(std::vector<SpaceRuleSummary>{})};
        }
    }
    host_.closeTray();
    // Name and rules were already trimmed and merged, so "Work " with the same rules equals the
    // stored space and closes with no write and no announcement. An empty before is unequal to any
    // edit.
    if (before == after) return;
    applySpaceEditLocally(after, [weak = weakSelf(), service = spaceEditing, before, after] {
        return storeSpace(weak, service, before, after);
    });
}

// Called by storeSpace with the store's answer. The hook and the spoken text wait for it, so
// neither reports a space that was refused.
void TriageModel::finishSpaceSave(const std::optional<SpaceEdit>& before, const SpaceEdit& after, bool saved) {
    if (saved) {
        if (onSaveSpace) onSaveSpace(before, after, {});
        if (inbox_.announce) inbox_.announce((before ? "Saved " : "Made ") + after.name);
        return;
    }
    // Called without a save, so the edit is laid on and released at once. It was made after the
    // refused edit and edits are applied in order, so the old values win.
    if (before) {
        applySpaceEditLocally(*before);
    } else {
        removeSpaceLocally(after.id);
    }
    showActionNotice("Couldn’t save " + after.name + ". Try again.");
}

void TriageModel::reapplySpaceEdit(const SpaceEdit& edit, std::vector<ThreadID> threads) {
    if (!spaceEditing) return;
    // The task holds both services but not the model, so it runs on if the model goes. Its result
    // is not reported back: no hook is called and nothing is announced.
    applySpaceEditLocally(edit, [service = spaceEditing, edit, held = actions, threads = std::move(threads)] {
        return storeQuietly(service, edit, held, threads);
    });
}

void TriageModel::applySpaceEditLocally(const SpaceEdit& edit, SidebarEdits::Save save) {
    // Holds its own copy of the edit because it runs again on later snapshots, long after this
    // call has returned. Once a snapshot lists the id, the space is updated in place instead of
    // being added twice.
    auto change = [edit](SidebarSnapshot& shown) {
        SpaceSummary* space = listedSpace(shown, edit.id);
        if (!space) {
            shown.spaces.push_back(SpaceSummary{edit.id, edit.name, edit.icon, edit.tint, 0});
            return;
        }
        // Just these three fields are written, so whatever else the summary carries keeps the
        // value of the snapshot underneath.
        space->name = edit.name;
        space->icon = edit.icon;
        space->tint = edit.tint;
    };
    inbox_.sidebarEdits.showAndSave(std::move(change), inbox_.mainExecutor, std::move(save));
    // Follows showAndSave, which has already changed the shown sidebar, so the names are refreshed
    // from the new list.
    host_.refreshNames();
}

void TriageModel::removeSpaceLocally(const std::string& spaceID, SidebarEdits::Save save) {
    // Erasing an id that is not there does nothing, so the removal can be repeated on any
    // snapshot.
    auto change = [spaceID](SidebarSnapshot& shown) {
        std::erase_if(shown.spaces, [&](const SpaceSummary& space) { return space.id == spaceID; });
    };
    inbox_.sidebarEdits.showAndSave(std::move(change), inbox_.mainExecutor, std::move(save));
    host_.refreshNames();
}

}  // namespace velmo
