#pragma once
// The observable model behind the composer: the open draft and its fields' state, the send
// button, the open tray, suggestions, the stored drafts, the mail on its way out and the follow-up
// reminders, the From choices, and the hooks into dictation and writing help. It reaches the mail
// back end only through a `MailComposing`. It lives on the main thread; its tasks run there.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

#include "core/dictation/dictation_values.hpp"
#include "core/sending/send_friction.hpp"
#include "platform/async/clock.hpp"
#include "platform/async/task.hpp"
#include "platform/calendar/calendar.hpp"
#include "platform/format/locale.hpp"
#include "ui/composer/body_passages.hpp"
#include "ui/composer/composer_field.hpp"
#include "ui/composer/composer_options.hpp"
#include "ui/composer/composer_outbox.hpp"
#include "ui/composer/composer_send_state.hpp"
#include "ui/composer/composer_session.hpp"
#include "ui/composer/composer_tray.hpp"
#include "ui/composer/drop_well_state.hpp"
#include "ui/observation/observable.hpp"
#include "ui/mailbox/account_summary.hpp"
#include "ui/mailbox/compose_values.hpp"
#include "ui/mailbox/space_summary.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

class DictationModel;
class Feedback;
enum class FeedbackInput;
class MailComposing;
class WritingHelpModel;

class ComposerModel : public std::enable_shared_from_this<ComposerModel>, private ComposerOutboxHost {
public:
    using Date = std::chrono::system_clock::time_point;
    using Field = ComposerField;
    // Suspends until the moment has come; callable from any thread.
    using Wait = std::function<asio::awaitable<void>(Date)>;

    using Session = ComposerSession;
    using SendState = ComposerSendState;
    using Tray = ComposerTray;
    using TimeOption = ComposerTimeOption;
    using FocusRequest = ComposerFocusRequest;
    using FieldNote = ComposerFieldNote;

    using Options = ComposerOptions;
    static constexpr auto kSentHold = ComposerOptions::kSentHold;
    static constexpr auto kSendPatience = ComposerOptions::kSendPatience;
    static constexpr auto kUndoWindow = ComposerOptions::kUndoWindow;

    // Builds the model; it starts nothing until `start()`.
    [[nodiscard]] static std::shared_ptr<ComposerModel> make(Options options);
    // The stream tasks outlive the model: they hold it weakly and drop what comes after it.
    ~ComposerModel();
    ComposerModel(const ComposerModel&) = delete;
    ComposerModel& operator=(const ComposerModel&) = delete;

    // Reads now from `clock` once; a date not after it returns at once, a later one sleeps the
    // difference on `sleep`. A cancelled caller returns early, without an error.
    [[nodiscard]] static Wait clockWait(Clock clock, Sleep sleep);

    // Connects the model to the back end's streams of outgoing mail, follow-ups and senders, then
    // loads the stored drafts; once per model.
    void start();

    // Sending. The open draft is checked and queued now (no time) or for the time; a warning to
    // confirm opens the friction tray, a field's fault is noted on the field. From here until the
    // back end's answer the draft is frozen and every further send is refused.
    void send(std::optional<Date> at);
    void sendNow();
    // The friction tray's way back: the focus goes where the warning can be mended.
    void backToDraft();
    // Sessions and drafts.

    // The account a new mail starts from: the one the inbox shows while it is connected, else the
    // first; none without accounts or a back end.
    [[nodiscard]] std::optional<std::string> composeAccountID() const;
    // A session is open or one is being opened.
    [[nodiscard]] bool isComposing() const noexcept;
    // A reply or forward on that thread is open; no thread matches a draft of none.
    [[nodiscard]] bool isEditingReply(const std::optional<ThreadID>& thread) const;
    void newMail();
    // A new mail to that recipient.
    void newMail(Participant to);
    // A new mail with those files attached; nothing for no files.
    void newMail(std::vector<std::filesystem::path> attaching);
    void sendAgain(ThreadID thread, std::optional<std::string> messageID);
    // Opens a composer for the intent after closing the open one. Text typed before the draft
    // comes goes at the start of a body without own text of its own.
    void open(ComposeIntent intent, std::optional<std::string> typeAhead);
    // A keystroke while the draft opens, or before a field has taken the keyboard.
    void acceptTypedText(const std::string& text);
    // Makes the draft the open session, closing whatever was open by the usual rule first.
    void startSession(ComposeDraft draft, std::optional<int> cursor);
    // Puts the open draft aside for ten seconds, during which it can be restored; then deletes it.
    void discardDraft();
    void restoreDiscardedDraft();
    // Reloads the stored drafts: each thread's first listed one, and those of no thread but the
    // open one; a draft closed in this run stands in for its stored copy.
    asio::awaitable<void> refreshDrafts();
    // The thread's draft to offer for continuing: not the open one, and not one without own text
    // or files.
    [[nodiscard]] std::optional<ComposeDraft> unsentDraft(const ThreadID& thread) const;
    // Opens a listed draft as it is listed.
    void continueDraft(ComposeDraft draft);
    // Takes a mail set for later back into the composer to edit, keeping its time.
    void openScheduled(const ComposeSendStatus& status);
    // Times, reminders and read receipts. The rows of the open time tray: the typed time alone
    // while text is typed (none when it names no time), else the tray's presets; worded in the
    // model's calendar and locale and computed afresh from the clock at every read.
    [[nodiscard]] std::vector<TimeOption> timeOptions() const;
    // The hint under the time field while the typed text names no time.
    [[nodiscard]] std::optional<std::string> timeNote() const;
    // Closes the tray, then sends at the time, sets the draft's reminder or the thread's.
    void chooseTimeOption(const TimeOption& option, const Tray& in);
    void openThreadReminder(ThreadID thread);
    // Sets, moves or, without a date, removes the thread's reminder through the back end and
    // announces its answer; `followUps` changes only by the back end's stream.
    void setFollowUp(ThreadID thread, std::optional<Date> at);
    [[nodiscard]] std::optional<ThreadFollowUp> followUp(const ThreadID& thread) const;
    [[nodiscard]] std::string followUpLine(const ThreadFollowUp& followUp) const;
    // Drops the open draft's scheduled time.
    void cancelSchedule();
    void setAsksForReadReceipt(bool on);
    void toggleReadReceipt();
    // Closes the writing-help session and forgets what its answer would replace.
    void closeWritingHelp();

    // Dictation into the open draft, at the caret or selection the card reported, else after the
    // user's own text; the last finished dictation stays polishable until the body changes.
    [[nodiscard]] bool isDictating() const;
    void toggleDictation();
    void startDictation();
    void stopDictation(bool polish);
    // Escape: stops a dictation, or dismisses its problem notice. False when nothing was there.
    [[nodiscard]] bool dismissDictation();
    // Drops a running dictation, its insertion point and its passage; closing, sending, discarding
    // and every new session call it.
    void endDictation();
    void chooseDictationLanguage(DictationLanguage language);
    [[nodiscard]] bool canPolishDictation() const;
    void polishDictation();
    void keepDictationAsSpoken();
    // A change of the draft that dictation did not make.
    void dictationBodyDidChange(const std::string& body);
    [[nodiscard]] DictationAnchor dictationAnchorFor(const std::string& body) const;
    void dictationDidUpdate(const DictationTranscript& transcript);
    void dictationDidFinish(const DictationTranscript& transcript, bool polish, bool restart);
    void dictationLanguageDidChange(DictationLanguage language);

    // Writing help: reworks the selection or, without one, the draft's own text; a taken answer
    // can be undone within `undoWindow` while the body still holds it.
    void openWritingHelp(bool notes);
    [[nodiscard]] RewriteTarget rewriteTargetFor(const std::string& body) const;
    void applyRewrite(const std::string& answer);
    // The text in place of the own text above the signature, keeping the white space around it.
    [[nodiscard]] static BodyEdit replacingOwnText(const std::string& body, const std::string& text);
    [[nodiscard]] bool canUndoRewrite() const;
    void undoRewrite();

    // Editing the open draft. Every command below that changes the draft does nothing unless
    // `isEditing()`; an index out of range, or a field that is not a recipient field, changes
    // nothing.

    // A session is open and its draft is not being checked or submitted, waiting in its undo
    // window, on its way or just sent.
    [[nodiscard]] bool isEditing() const noexcept;
    [[nodiscard]] std::vector<Participant> recipients(Field field) const;
    // Text typed into the field and not yet committed; "" without a session.
    [[nodiscard]] std::string input(Field field) const;
    [[nodiscard]] std::int64_t attachedBytes() const noexcept;
    // The sentence shown when the files, or the mail with them, are too large; none when they fit.
    [[nodiscard]] std::optional<std::string> attachmentLimitText() const;
    // The account's From choices; an account without any offers its own address as the default.
    [[nodiscard]] std::vector<ComposeSender> sendersForAccount(const std::string& accountID) const;
    // A new mail may send from any account; a reply or forward only from its own.
    [[nodiscard]] std::vector<ComposeSender> senderChoices(const ComposeDraft& draft) const;
    [[nodiscard]] std::optional<ComposeSender> currentSender(const ComposeDraft& draft) const;
    // A moment worded relative to now, with the model's calendar and locale.
    [[nodiscard]] std::string timeWording(Date date) const override;

    // Typing in a recipient field: text up to each separator (comma, semicolon, line break, tab)
    // outside quotes, angle brackets and comments becomes a recipient, the rest stays typed and
    // asks for suggestions.
    void setInput(std::string text, Field field);
    // Turns the field's typed text into a recipient; blank text stays as it is.
    void commitInput(Field field);
    // Return in a field: commits typed text, else moves on to the next shown field.
    void advanceFocus(Field from);
    // Refuses an address already in To, Cc or Bcc, letter case aside.
    void addRecipient(Participant participant, Field field);
    void removeRecipient(std::size_t index, Field field);
    // Backspace in an empty recipient field.
    void removeLastRecipient(Field field);
    void showCc();
    void showBcc();
    void setSubject(std::string subject);
    void setBody(std::string body);
    // `offset` counts characters and lies within the body.
    void insertIntoBody(const std::string& text, std::size_t offset);
    // Any other change of the draft; nothing is stored or saved when it leaves the draft equal.
    void editDraft(const std::function<void(ComposeDraft&)>& change);
    // Sends from that address and swaps the old signature in the body for the new one.
    void useSender(const ComposeSender& sender, const std::optional<std::string>& oldSignature,
                   const std::optional<std::string>& newSignature);
    // Saves the open draft; one save runs at a time, and edits meanwhile ask for one more.
    void scheduleSave();

    // Each request carries a new serial, so asking twice for the same place is served twice.
    void requestFocus(Field field, std::optional<int> cursor);
    // The body, with the caret after the user's own text; only while editing.
    void focusBodyEnd();

    // Copies the files into the open draft through the back end; unreadable ones are left out.
    void attach(std::vector<std::filesystem::path> files);
    void removeAttachment(std::string attachmentID);

    // Commits the typed recipients first, then shows the tray with its first row highlighted.
    void openTray(Tray opened);
    // A tray that held the keyboard gives it back to the body.
    void closeTray();
    void openSendLater();
    void openRemindMe();
    // Only when there is more than one address to choose from; the current one is highlighted.
    void openFromTray();
    // Moves the highlight within the rows, and plays the step sound when it moved.
    void moveHighlight(int step);
    // The pointer rests on a row; silent.
    void setHighlight(int index);
    // Chooses the row, or the highlighted one without an index.
    void choose(std::optional<int> index = std::nullopt);
    // Asks the back end for the addresses that match the field's typed text.
    void updateSuggestions(Field field);
    // Escape: leaves a tray first, then the draft. False when the key is not the composer's.
    [[nodiscard]] bool dismiss();
    // Sends from the chosen address: its signature replaces the current one's.
    void chooseSender(const ComposeSender& sender);
    void chooseDefaultSender(const std::string& accountID);
    // Closes the open session, keeping its draft unless nothing was written in it.
    void closeSession();
    // Escape with nothing else to leave: an open waiting for its draft is given up too. A draft
    // whose last save failed stays open, saying so, and is saved again at once.
    void saveDraftAndClose();
    // Before the run ends: the open draft is closed as Escape closes it (what is typed in its
    // address fields taken in), and the wait lasts until every close and send begun has reached
    // the back end, so nothing typed before a quit is lost.
    asio::awaitable<void> keepDraftsBeforeQuit();
    // A closed draft's save came back: a failed one is kept and tried again later.
    void noteClosedSave(const ComposeDraft& draft, bool saved);

    [[nodiscard]] bool canCompose() const noexcept { return canCompose_; }
    [[nodiscard]] DropWellState& dropWell() noexcept { return dropWell_; }
    [[nodiscard]] DropWellState& newMailDropWell() noexcept { return newMailDropWell_; }
    [[nodiscard]] const asio::any_io_executor& mainExecutor() const noexcept { return main_; }

    // Stored properties, in the order of the model's description: observed ones announce by their
    // field's rule, plain ones are set at creation or by the composer host.
    Observable<std::optional<Session>, Announce::always> session;
    Observable<SendState> sendState;
    Observable<std::optional<FocusRequest>> focusRequest;
    Observable<std::optional<Tray>> tray;  // leaving the rewrite tray closes writing help
    Observable<int> trayHighlight;
    Observable<std::vector<Participant>> suggestions;
    Observable<std::optional<FieldNote>> fieldNote;
    Observable<std::optional<std::string>> sendFailure;
    // The draft whose send is being checked or submitted; frozen until the back end has answered.
    Observable<std::optional<std::string>> submittingDraftID;
    Observable<std::map<ThreadID, ComposeDraft>> threadDrafts;
    Observable<std::vector<ComposeDraft>> newDrafts;
    Observable<std::optional<ComposeDraft>> discarded;
    Observable<bool> isOpening;
    Observable<std::string> timeText;  // a new text puts the highlight back on the first row
    Observable<std::map<ThreadID, ThreadFollowUp>> followUps;
    Observable<std::optional<Field>> focusedField;  // a field taking focus ends `awaitsKeyboard`
    Observable<bool> awaitsKeyboard;
    Observable<std::vector<AccountSummary>> accounts;
    Observable<std::optional<std::string>> preferredAccountID;
    Observable<bool> isOffline;
    Observable<std::vector<ComposeSender>> senders;
    // Empty: no signatures.
    std::function<std::optional<std::string>(const std::string& accountID, const std::string& address)>
        signatureOfAddress{};
    Observable<std::shared_ptr<WritingHelpModel>, Announce::always> writingHelp;
    std::function<bool()> offersWritingHelp = [] { return false; };
    Observable<std::optional<SpaceSummary>> selectedSpace;
    std::optional<BodyRange> bodySelection{};
    Observable<std::optional<RewriteUndo>> rewriteUndo;
    std::optional<RewriteTarget> rewriteTarget{};
    std::optional<Task> rewriteUndoTask{};
    Observable<std::shared_ptr<DictationModel>, Announce::always> dictation;
    std::optional<int> bodyCaret{};
    // The first preferred language of this computer that dictation speaks, whatever the account.
    std::function<DictationLanguage(const std::optional<std::string>& accountID)> dictationLanguage =
        [](const std::optional<std::string>&) { return velmo::dictationLanguage(systemPreferredLanguages()); };
    std::function<void(const std::optional<std::string>& accountID, DictationLanguage)> rememberDictationLanguage =
        [](const std::optional<std::string>&, DictationLanguage) {};
    // Set with the writing-help model's tone source; nothing in the composer reads it.
    std::function<asio::awaitable<std::optional<std::string>>(std::string accountID)> toneProfile =
        [](std::string) -> asio::awaitable<std::optional<std::string>> { co_return std::nullopt; };
    std::optional<DictationAnchor> dictationAnchor{};
    std::optional<std::string> dictationDraftID{};  // the draft the running dictation writes into
    Observable<std::optional<DictatedPassage>> dictated;
    bool isWritingDictation = false;
    const std::shared_ptr<MailComposing> composing;
    const Clock clock;
    const Uptime uptime;
    const Wait wait;
    const Calendar calendar;
    const Locale locale;
    const Duration undoWindow;
    const Duration sentHold;
    const Duration sendPatience;
    bool holdsSent = false;
    std::function<void(std::string text)> announce{};  // read out by assistive technology
    // A notice the window shows (and reads out) where the composer may not be open; `announce`
    // when it is not set.
    std::function<void(std::string text)> showNotice{};
    std::shared_ptr<Feedback> feedback;
    std::function<void()> onSend{};
    std::function<void(ThreadID)> revealThread{};
    Observable<bool> hasStarted;
    Observable<int> focusSerial;
    Observable<int> openSerial;
    Observable<std::optional<Participant>> pendingRecipient;
    Observable<std::vector<std::filesystem::path>> pendingFiles;
    Observable<std::string> typeAhead;
    Observable<std::unordered_set<SendFriction>> acknowledged;
    Observable<std::optional<Date>> pendingSchedule;
    Observable<bool> isSaving;
    Observable<bool> needsSave;
    // The open draft's last save failed (a full disk): its text is only here until one goes
    // through, tried again on the next edit, every `kSaveRetry`, at Escape and at the close.
    Observable<bool> draftUnsaved;
    // Closed drafts whose save at the close failed, kept here and tried again every `kSaveRetry`
    // and at the quit.
    Observable<std::map<std::string, ComposeDraft>> unsavedDrafts;
    Observable<std::map<std::string, ComposeDraft>> closedDrafts;
    std::optional<Task> outgoingTask{};
    std::optional<Task> followUpTask{};
    std::optional<Task> sendersTask{};
    std::optional<Task> suggestionTask{};
    std::optional<Task> discardTask{};
    std::optional<Task> sendTask{};
    // The draft save in flight; a send waits for it, so an older copy never lands after the send's.
    std::optional<Task> saveTask{};
    // The saves and deletions of closed drafts still on their way; a quit waits for them.
    std::vector<Task> closingTasks{};
    // Tries the saves that failed again while any is left.
    std::optional<Task> saveRetryTask{};
    // The mail on its way out and the undo of sends (composer_outbox.hpp); callers reach it directly.
    ComposerOutbox outbox;

private:
    struct Private {};

public:
    ComposerModel(Private, Options options);

private:
    static asio::awaitable<void> runSend(std::weak_ptr<ComposerModel> weak, std::shared_ptr<MailComposing> composing,
                                         ComposeDraft draft, std::optional<Date> at, FeedbackInput input);
    void applySendOutcome(const ComposeDraft& draft, const ComposeSendOutcome& outcome, FeedbackInput input);
    // closeSession, an open still waiting for its draft given up first.
    void closeGivingUpOpen();
    void reportBlock(const SendFriction& friction);
    // The outbox's ways back into the composer.
    void returnToDrafts(std::optional<ComposeDraft> draft, std::optional<FeedbackInput> input) override;
    void reloadDrafts() override;
    void settleOpenSend(const ComposeSendStatus& status) override;
    // The open draft when its send may still be acted on: not replaced, closed or already moving.
    [[nodiscard]] bool holdsIdleDraft(const std::string& draftID) const;
    static asio::awaitable<void> openDraft(std::weak_ptr<ComposerModel> weak, ComposeIntent intent,
                                           std::optional<std::string> typed, int serial);
    static asio::awaitable<void> saveDraft(std::weak_ptr<ComposerModel> weak, std::shared_ptr<MailComposing> composing,
                                           std::shared_ptr<const ComposeDraft> draft);
    // The open draft's save came back: a failure is told once and tried again later.
    void noteOpenSave(const std::string& draftID, bool saved);
    void startSaveRetries();
    static asio::awaitable<void> retrySaves(std::weak_ptr<ComposerModel> weak);
    void tell(std::string_view text);
    static asio::awaitable<void> fetchSuggestions(std::weak_ptr<ComposerModel> weak,
                                                  std::shared_ptr<MailComposing> composing, Field field,
                                                  std::string query, std::vector<std::string> excluded);
    void showSuggestions(Field field, const std::string& query, std::vector<Participant> answer);
    void cancelSuggestionTask();
    static asio::awaitable<void> attachFiles(std::weak_ptr<ComposerModel> weak, std::shared_ptr<MailComposing> composing,
                                             std::vector<std::filesystem::path> files, std::string draftID);
    static asio::awaitable<void> removeAttachmentFile(std::weak_ptr<ComposerModel> weak,
                                                      std::shared_ptr<MailComposing> composing,
                                                      std::string attachmentID, std::string draftID);
    void takeAttachments(const std::string& draftID, std::optional<ComposeDraft> stored);
    [[nodiscard]] std::size_t trayRowCount() const;
    // The writing help while its tray is open: its own rows take the tray's keys.
    [[nodiscard]] std::shared_ptr<WritingHelpModel> rewriteTrayModel() const;

    // Shows the writing-help tray on the open draft, its answer to replace the target.
    void presentWritingHelp(RewriteTarget target, bool notes, bool isPolish);
    void writeDictatedBody(std::string body);

    void trayDidStore(const std::optional<Tray>& old);
    void timeTextDidStore(const std::string& old);
    void focusedFieldDidStore();

    asio::any_io_executor main_;
    bool canCompose_ = false;
    DropWellState dropWell_;
    DropWellState newMailDropWell_;
};

}  // namespace velmo
