#pragma once
// What the inbox does to the threads the user picks: the multi-row selection, the actions and the
// rows they move, the undo and action notices, the service's failures, the snooze and add-to-space
// trays and the space editor. The inbox model owns it and is its `TriageHost`, through which it
// reaches the window's list, selection, tray and sidebar; it lives on the main thread, its tasks there.
#include <asio/awaitable.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/async/task.hpp"
#include "ui/commands/key_stroke.hpp"
#include "ui/triage/list_change.hpp"
#include "ui/triage/space_editor_state.hpp"
#include "ui/triage/triage_host.hpp"
#include "ui/triage/triage_option.hpp"
#include "ui/triage/undo_notice.hpp"
#include "ui/commands/key_stroke.hpp"
#include "ui/mailbox/space_summary.hpp"
#include "ui/mailbox/thread_action.hpp"

namespace velmo {

class SpaceEditing;
class ThreadActions;
enum class FeedbackInput;
enum class FeedbackMoment;

class TriageModel {
public:
    using Date = TriageHost::Date;
    using Row = ThreadListLayout::Row;
    using RowSet = ThreadListLayout::RowSet;

    // A selected thread row in terms that survive a rebuild.
    struct SelectedThread {
        int section = 0;
        ThreadSlice::Index index = 0;
        ThreadID id;
        bool operator==(const SelectedThread&) const = default;
    };

    // Triage at most this many rows departs them in one animated step; more simply vanish with
    // the next snapshot.
    static constexpr std::size_t kMaxDepartingRows = 400;
    // The "Added" mark, the sole sender and the sole domain look at no more targets than this.
    static constexpr std::size_t kInspectedTargets = 200;
    // The id of the add-to-space tray's row that starts a new space.
    static constexpr std::string_view kNewSpaceOptionID = "space.new";
    // How long an action notice stays.
    static constexpr std::chrono::seconds kActionNoticeDuration{4};

    // The add-to-space tray's key letters; typed keys are compared upper-cased.
    struct SpaceTrayKeys {
        static constexpr std::string_view newSpace = "N";
        static constexpr std::string_view sender = "F";
        static constexpr std::string_view domain = "D";
    };

    // None for `actions` or `spaceEditing`: nothing performs thread actions, or edits spaces.
    TriageModel(TriageHost& host, TriageHost::Fields inbox, std::shared_ptr<ThreadActions> actions,
                std::shared_ptr<SpaceEditing> spaceEditing);
    // Its tasks that are kept (the failure reading, the notices' expiries) are cancelled.
    ~TriageModel();
    TriageModel(const TriageModel&) = delete;
    TriageModel& operator=(const TriageModel&) = delete;

    // The inbox model's own ownership, which the tasks hold weakly: an answer after it went is dropped.
    void setOwner(std::weak_ptr<const void> owner) { owner_ = std::move(owner); }

    // --- Triage of the selection (triage_targets.cpp, row_selection.cpp, triage_trays.cpp) ---

    // The extended rows plus the selected row when it shows a thread.
    [[nodiscard]] RowSet triageRows() const;
    // The open thread while a to-do place is shown: it stands in for the rows.
    [[nodiscard]] std::optional<ThreadSummary> readingTarget() const;
    [[nodiscard]] std::vector<ThreadSummary> triageThreads() const;
    [[nodiscard]] std::size_t triageCount() const;
    [[nodiscard]] bool hasMultipleTargets() const;
    // Some target is unread: toggling read then marks read.
    [[nodiscard]] bool triageHasUnread() const;
    [[nodiscard]] bool isTriageRow(Row row) const;
    [[nodiscard]] bool hasThreadActions() const { return actions != nullptr; }
    // A search of drafts or of scheduled mail is in force.
    [[nodiscard]] bool searchExcludesTriage() const;
    [[nodiscard]] bool canTriage() const;
    // The selected section header's section, when it is the whole selection.
    [[nodiscard]] std::optional<int> selectedSectionHeader() const;
    [[nodiscard]] bool canArchive() const;
    // Acts on the reading target, else on the triage rows.
    void triage(const ThreadAction& action);
    // Records the rows' departure, then hands the action on their threads to the service.
    void triage(const ThreadAction& action, const RowSet& rows);
    // The one way to the service; an acknowledged action withdraws the redo offer, and its answer
    // plays the action's sound and shows the undo or action notice.
    void performAction(const ThreadAction& action, std::vector<ThreadID> ids, bool acknowledges);
    // Actions chosen outside the list, such as a notification's: no rows depart.
    void perform(const ThreadAction& action, std::vector<ThreadID> ids, bool quietly);
    void archiveSection(int section);
    void archiveDateGroup(Row headerRow);
    // Called with each newly opened thread: an unread one is marked read without a sound or notice.
    void markOpenedThreadRead(const ThreadSummary& opened);
    // The rows a context menu on the row acts on: the triage rows when it is one of them.
    [[nodiscard]] RowSet contextRows(Row row) const;
    [[nodiscard]] std::vector<ThreadSummary> threads(const RowSet& rows) const;

    // The shift and ctrl keys of the keyboard and of clicks grow the selection.
    void extendSelection(bool forward);
    void selectRow(Row row, bool extending, bool toggling);
    // A tray opened for particular rows (a swipe, a context menu) makes them the selection and is
    // drawn beside `origin`.
    void openTray(const InboxTray& opened, const RowSet& rows, Rect origin);
    // What a drag from the row carries: the whole selection from one of its rows, else that thread.
    [[nodiscard]] std::vector<ThreadID> dragThreadIDs(Row row) const;

    // The heading of the open tray.
    [[nodiscard]] std::optional<std::string> trayTitle() const;
    // The rows of the open snooze, add-to-space or failure tray; none for the other trays.
    [[nodiscard]] std::vector<TriageOption> triageTrayOptions() const;
    void chooseTriageTrayOption(int index);

    // --- Rows leaving and coming back (row_departures.cpp) ---

    // Consumes `pendingChange` against the layout before the rebuild; true when it matched and
    // this placed `listChange`, the selection and the open thread itself.
    bool settlePendingChange(const ThreadListLayout& previous);
    // The thread rows of `extendedRows` in a layout, as threads that survive a rebuild.
    [[nodiscard]] std::vector<SelectedThread> extendedSelection(const ThreadListLayout& in) const;
    // The open thread takes the selected row's fresh summary when that row shows it.
    void refreshOpenThreadFromSelection();
    // The thread's index in a section of the layout, looked for at `near` and then up to 8 places
    // either side of it, lowest first.
    [[nodiscard]] std::optional<ThreadSlice::Index> indexOfThread(const ThreadID& id, int section,
                                                                  ThreadSlice::Index near) const;
    // `extendedRows` = the rows where the threads are found again; empty when fewer than two are.
    void restoreExtendedRows(const std::vector<SelectedThread>& threads);

    // --- The snooze and add-to-space trays' rows and choices (triage_choices.cpp) ---

    // The ready times for a blank text, else the one typed time; none when the text names no time.
    [[nodiscard]] std::vector<TriageOption> snoozeOptions() const;
    // The snooze tray's problem line while its typed text names no time.
    [[nodiscard]] std::optional<std::string> snoozeError() const;
    // "Today 6:00 PM", "Fri 9:00 AM", "Mar 3, 9:00 AM" (the year only when it is not this one).
    [[nodiscard]] std::string snoozeDetail(Date date) const;
    // The date behind a snooze row, worked out afresh from the clock; none when it is gone.
    [[nodiscard]] std::optional<Date> snoozeDate(const TriageOption& option) const;
    // One row per sidebar space, keys 1 to 9 on the first nine, then "New space…" where spaces
    // can be written.
    [[nodiscard]] std::vector<TriageOption> spaceOptions() const;
    // The first `kInspectedTargets` triage targets, in row order.
    [[nodiscard]] std::vector<ThreadSummary> inspectedTargets() const;
    void chooseSnoozeOption(const TriageOption& option);
    void chooseSpaceOption(const TriageOption& option);
    // A digit in the add-to-space tray chooses that space; true when the key was used.
    bool handleSpaceTrayDigit(const InboxKey& key);
    // Threads dropped on a sidebar space: added, with the usual undo notice; no rows depart.
    void addThreads(const std::vector<ThreadSummary>& threads, const std::string& spaceID);
    [[nodiscard]] std::optional<std::string> spaceEditorTitle() const;

    // --- A new space named in the add-to-space tray (new_space.cpp) ---

    // The one sender (lower-cased) of the inspected targets; none for none or several.
    [[nodiscard]] std::optional<std::string> soleTargetSender() const;
    // The one company domain of the inspected targets; none for several or a free-mail one.
    [[nodiscard]] std::optional<std::string> soleTargetDomain() const;
    // Turning one on turns the other off.
    void toggleAlwaysForSender();
    void toggleAlwaysForDomain();
    // The sender or domain rule the toggles ask for; empty when they ask for none.
    [[nodiscard]] std::vector<SpaceRuleSummary> alwaysRules() const;
    // The add-to-space tray shows its name field, empty.
    void beginNamingSpace();
    // Checks the typed name, shows the space at once and saves it; once saved the targets go into it.
    void makeNamedSpace();
    // Adds the rules to the space one after the other through the space-editing service.
    [[nodiscard]] asio::awaitable<void> addSpaceRules(std::vector<SpaceRuleSummary> rules, std::string spaceID);
    // The answer of the store to a space made in the tray.
    void finishNamedSpace(const SpaceEdit& made, std::vector<ThreadID> threads, bool saved);
    // The add-to-space tray's typing: the name while naming, else its key letters.
    bool typeInAddToSpaceTray(const std::string& character);

    // --- The space editor (space_editor.cpp, space_templates.cpp) ---

    // Space commands are offered only where spaces can be written.
    [[nodiscard]] bool canEditSpaces() const { return spaceEditing != nullptr; }
    // The editor offers the ready-made spaces: the space-editing service can propose them.
    [[nodiscard]] bool canStartFromTemplate() const;
    // A new space without an id; an id the sidebar does not list opens nothing.
    void openSpaceEditor(const std::optional<std::string>& spaceID, SpaceEditorState::Field focus);
    void toggleNewSpaceEditor();
    void newSpace(SpaceTemplate spaceTemplate);
    // The two text fields; writing clears the hint, and does nothing without an editor.
    [[nodiscard]] std::string spaceName() const;
    void setSpaceName(std::string name);
    [[nodiscard]] std::string spaceRuleText() const;
    void setSpaceRuleText(std::string text);
    void showIconStep();
    void removeSpaceRule(SpaceRuleSummary::Kind kind, const std::string& value);
    // Return in the editor: commits pending rule text, else saves; takes the icon or the suggestions
    // in their steps.
    void confirmSpaceEditor();
    // Ctrl with a character (lower case) in the form: I for the icons, 1 to 3 for the templates.
    bool handleSpaceEditorCommandKey(const std::string& character);
    // A key typed while the tray has the keyboard and no text field does; true when taken.
    bool typeInSpaceTray(const InboxKey& key);
    // Validates, shows the space in the sidebar at once and saves it; a refused save puts the
    // sidebar back.
    void saveSpace();
    // Undo and redo of a space edit: shown at once and saved, the answer unheeded. The threads
    // given go into the space once it is stored (the redo of a space made for them), quietly: the
    // redo's own undo is the window's.
    void reapplySpaceEdit(const SpaceEdit& edit, std::vector<ThreadID> threads = {});
    // Both show at once and hold the change over the sidebar's snapshots while `save` runs (see
    // SidebarEdits); without a save the change puts back what the source holds.
    void applySpaceEditLocally(const SpaceEdit& edit, SidebarEdits::Save save = {});
    void removeSpaceLocally(const std::string& spaceID, SidebarEdits::Save save = {});
    // Asks the service for the template's proposal; only the editor that asked takes the answer.
    void chooseTemplate(SpaceTemplate spaceTemplate);
    [[nodiscard]] static std::string templateKeyHint(SpaceTemplate spaceTemplate);
    void toggleSuggestion(int row);
    void highlightSuggestion(int row);
    void moveSuggestionHighlight(int step);
    void applySuggestions();
    // The answers the space editor's tasks bring back, checked against the editor still open.
    void takeSpaceRules(std::uint64_t editorSerial, const std::string& spaceID,
                        std::optional<std::vector<SpaceRuleSummary>> rules);
    void takeTemplateProposal(std::uint64_t editorSerial, SpaceTemplate spaceTemplate,
                              std::optional<SpaceTemplateProposal> proposal);
    void finishSpaceSave(const std::optional<SpaceEdit>& before, const SpaceEdit& after, bool saved);

    // --- Undo notices, redo and triage failures (undo_notices.cpp, triage_failures.cpp) ---

    // The answer of an acknowledged action: the undo notice until the receipt's deadline, which
    // replaces any notice on show.
    void showUndoNotice(const ThreadActionReceipt& receipt);
    // A short notice that goes after four seconds.
    void showActionNotice(const std::string& message);
    // "Archived", "Moved 3 to Trash": the undo notice's title for the receipt.
    [[nodiscard]] std::string noticeTitle(const ThreadActionReceipt& receipt) const;
    // Reverses the action of the notice on show and brings its departed rows back in place; a
    // reversal brings the offer to redo it.
    void undo();
    [[nodiscard]] bool canRedo() const { return redoable.get() && actions; }
    // The kept action once more: on the same rows when they are still the selection, else by id.
    void redo();
    // Takes the undo notice down and stops its expiry; nothing without a notice.
    void clearUndoNotice();
    // An undo of a thread action is on offer.
    [[nodiscard]] bool canUndoAction() const { return undoNotice.get().has_value(); }
    // A triage action has something to act on now: thread rows selected, or an open thread.
    [[nodiscard]] bool hasActionTargets() const;
    // The bars floating over the list's bottom: failures, to-do failures, undo or action notice,
    // and the triage bar while the list shows.
    [[nodiscard]] int floatingBarCount() const;
    // The sound of the moment, and a text read out, through the inbox's feedback and announcer.
    void play(FeedbackMoment moment, FeedbackInput input) const;
    void say(const std::string& text) const;

    // Reads the service's failure lists into `failures`, once, when the model has a service.
    void startFailureObservation();
    // One list of the service: withdraws an undo notice whose thread failed, closes an emptied
    // failure tray, and plays and announces a list that grew.
    void applyFailures(std::vector<ThreadActionFailure> list);
    // The ids of the listed failures now, and whether one not among `listedBefore` concerns one of
    // the threads: the server can refuse an action before its local receipt comes back.
    [[nodiscard]] std::vector<std::string> failureIDs() const;
    [[nodiscard]] bool failedSince(const std::vector<std::string>& listedBefore,
                                   const std::vector<ThreadID>& threads) const;
    // "Couldn’t archive", "3 changes didn’t go through"; none without failures.
    [[nodiscard]] std::optional<std::string> failureTitle() const;
    // The failure tray's explanatory line; none without failures.
    [[nodiscard]] std::optional<std::string> failureDetail() const;
    // The failure tray's rows, "Try again" and "Dismiss"; choosing "retry" retries, any other row
    // dismisses.
    [[nodiscard]] std::vector<TriageOption> failureTrayOptions() const;
    void chooseFailureOption(const std::string& id);
    // Hand every current failure back to the service and close the tray; the list changes when
    // the service sends its next one.
    void retryFailures();
    void dismissFailures();

    // Observed fields (a write tells their subscribers by the field's rule) and plain ones.
    Observable<RowSet> extendedRows;
    std::optional<Row> selectionAnchor{};
    Observable<std::optional<SpaceEditorState>> spaceEditor;
    Observable<bool> isNamingSpace;
    Observable<std::string> newSpaceName;  // a new text clears the hint
    Observable<std::optional<std::string>> newSpaceHint;
    Observable<bool> alwaysForSender;
    Observable<bool> alwaysForDomain;
    // Raised by each editor opened, so a late answer finds out whether it was asked for this one.
    std::uint64_t spaceEditorSerial = 0;
    std::shared_ptr<SpaceEditing> spaceEditing;
    // A space saved: `threads` are those the save put in it (a space named in the add-to-space
    // tray), which its undo takes out again.
    std::function<void(std::optional<SpaceEdit> before, std::optional<SpaceEdit> after, std::vector<ThreadID> threads)>
        onSaveSpace{};
    std::function<std::string()> makeSpaceID;
    // The names of the spaces made here, by id: a sidebar read from the store before the save can
    // still arrive after it and leave the new space out for a moment, and the undo notice of its
    // first threads must name it all the same.
    std::map<std::string, std::string> madeSpaceNames;
    Observable<std::optional<UndoNotice>> undoNotice;
    Observable<std::optional<RedoableAction>> redoable;
    Observable<std::optional<std::string>> actionNotice;
    Observable<std::vector<ThreadActionFailure>> failures;
    Observable<std::optional<ListChange>> listChange;
    std::shared_ptr<ThreadActions> actions;
    std::optional<PendingListChange> pendingChange{};
    std::optional<RowSet> lastDeparture{};
    std::optional<std::string> noticeAwaitingDeparture{};
    std::optional<Task> undoExpiry{};
    std::optional<Task> noticeExpiry{};
    std::optional<Task> failureTask{};

private:
    // A to-do place is shown in the list's stead.
    [[nodiscard]] bool showsTodoPlace() const;
    // A handle that keeps the inbox model, and so this, alive while a task's answer is applied.
    [[nodiscard]] std::weak_ptr<TriageModel> weakSelf();
    // Retry and dismiss: the ids of every failure to the service in a task of their own.
    void handBackFailures(bool retrying);

    TriageHost& host_;
    const TriageHost::Fields inbox_;
    std::weak_ptr<const void> owner_;
};

// The default id of a new space: "space-" and a new random UUID in lower case.
[[nodiscard]] std::string newSpaceID();

}  // namespace velmo
