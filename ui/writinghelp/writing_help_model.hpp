#pragma once
// The model behind the composer's rewrite tray: which step the tray shows, the state of the one
// request it runs through the writing-help engine, the context it works on, the typed instruction,
// the highlighted row and the writing notes of the context's levels. Main thread only: the request
// runs in one task on the main executor, which the engine's answers and progress reach again.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/assist/assist_error.hpp"
#include "core/assist/assist_incomplete.hpp"
#include "core/assist/assist_thread.hpp"
#include "platform/async/task.hpp"
#include "ui/observation/observable.hpp"
#include "ui/mailbox/space_summary.hpp"
#include "ui/mailbox/thread_summary.hpp"
#include "ui/writinghelp/writing_help_wording.hpp"

namespace velmo {

class WritingHelpEngine;
class WritingNotesEditor;
class WritingNotesStore;

class WritingHelpModel : public std::enable_shared_from_this<WritingHelpModel> {
public:
    // What the tray works on.
    struct Context {
        std::optional<std::string> accountID{};
        std::optional<ThreadID> thread{};
        std::optional<SpaceSummary> space{};
        std::string accountTitle{};
        std::string draft{};                     // the draft's own text
        std::optional<std::string> selection{};  // the text to rework; none: the own text
        bool isPolish = false;                   // polishing a dictated passage

        bool operator==(const Context&) const = default;
    };

    // Where the tray stands: turned off in the settings, the disclosure asked once before the
    // first use, the rewrite itself, or the writing-notes form.
    enum class Step { turnedOff, disclosure, rewrite, notes };

    // The state of the current request.
    struct Phase {
        // A request runs; the characters of answer received so far.
        struct Writing {
            std::int64_t characters = 0;
            bool operator==(const Writing&) const = default;
        };
        // The texts to choose from, in the engine's order.
        struct Alternatives {
            std::vector<std::string> texts;
            bool operator==(const Alternatives&) const = default;
        };
        struct Incomplete {
            AssistIncomplete reason = AssistIncomplete::noSuggestion;
            bool operator==(const Incomplete&) const = default;
        };
        struct Failed {
            AssistError error;
            bool operator==(const Failed&) const = default;
        };
        // idle: nothing runs or shows; declined: the model refused; tooLong: the thread is too
        // long to send whole; needsKey: no API key is stored for a user who asks with their own.
        enum class Simple { idle, declined, tooLong, needsKey };

        std::variant<Simple, Writing, Alternatives, Incomplete, Failed> value{Simple::idle};

        [[nodiscard]] static Phase idle() { return {Simple::idle}; }
        [[nodiscard]] static Phase declined() { return {Simple::declined}; }
        [[nodiscard]] static Phase tooLong() { return {Simple::tooLong}; }
        [[nodiscard]] static Phase needsKey() { return {Simple::needsKey}; }
        [[nodiscard]] static Phase writing(std::int64_t characters) { return {Writing{characters}}; }
        [[nodiscard]] static Phase alternatives(std::vector<std::string> texts) {
            return {Alternatives{std::move(texts)}};
        }
        [[nodiscard]] static Phase incomplete(AssistIncomplete reason) { return {Incomplete{reason}}; }
        [[nodiscard]] static Phase failed(AssistError error) { return {Failed{std::move(error)}}; }

        [[nodiscard]] bool isWriting() const noexcept { return std::holds_alternative<Writing>(value); }
        bool operator==(const Phase&) const = default;
    };

    using ThreadText = std::function<asio::awaitable<std::optional<AssistThread>>(ThreadID)>;
    using ToneProfile = std::function<asio::awaitable<std::optional<std::string>>(std::string accountID)>;

    // The tray's notes editor saves through `notesStore` (none: the tray offers no notes); the
    // request and the notes' tasks run on `main`.
    [[nodiscard]] static std::shared_ptr<WritingHelpModel> make(std::shared_ptr<WritingHelpEngine> engine,
                                                                std::shared_ptr<WritingNotesStore> notesStore,
                                                                asio::any_io_executor main);
    virtual ~WritingHelpModel();
    WritingHelpModel(const WritingHelpModel&) = delete;
    WritingHelpModel& operator=(const WritingHelpModel&) = delete;

    // The composer's tray title and keys follow the step.
    Observable<Step> step{Step::rewrite};
    Observable<Phase> phase{};
    Observable<std::optional<Context>> context{};
    // Bound both ways to the tray's field.
    Observable<std::string> instruction{};
    Observable<int> highlight{0};
    // The instruction the current request went out with; none before the first.
    Observable<std::optional<std::string>> sentInstruction{};
    Observable<AssistThreadScope> scope{AssistThreadScope::all()};
    // Bumped by every cancel: a request's reports count only while it is the one it started with.
    Observable<std::int64_t> serial{0};

    // Set by the owner: writing help switched on, the disclosure acknowledged and recorded.
    std::function<bool()> isAvailable = [] { return false; };
    std::function<bool(const std::string& accountID)> hasAcknowledged = [](const std::string&) { return false; };
    std::function<void(const std::string& accountID)> acknowledge = [](const std::string&) {};
    ThreadText threadText{};
    ToneProfile toneProfile{};
    std::function<void()> openSettings{};
    std::function<void()> openAccounts{};
    // Set by the composer before it opens the tray.
    std::function<void(std::string answer)> onTake{};
    std::function<void()> onClose{};
    std::function<void(const std::string&)> announce{};
    // Set by the owner: how this build's requests reach Anthropic, which the disclosure names.
    WritingHelpWording::Route route = WritingHelpWording::Route::ownKey;

    // None for a test twin.
    [[nodiscard]] const std::shared_ptr<WritingNotesEditor>& notes() const noexcept { return notes_; }
    [[nodiscard]] const std::shared_ptr<WritingHelpEngine>& engine() const noexcept { return engine_; }

    // The text to work on (the selection, else the draft) holds more than whitespace.
    [[nodiscard]] bool hasText() const;
    // The notes editor saves somewhere.
    [[nodiscard]] bool hasNotes() const;
    [[nodiscard]] std::vector<std::string> alternatives() const;
    // The alternatives, then the notes row when there are notes.
    [[nodiscard]] int rowCount() const;
    [[nodiscard]] bool showsPolishLabels() const;
    // "Polished" for the first alternative, "As spoken" for the others, only on a polish.
    [[nodiscard]] std::optional<std::string> polishLabel(bool asSpoken) const;
    // One line about the notes that apply to the context.
    [[nodiscard]] std::string notesSummary() const;

    // Starts afresh on the context at the rewrite step (or the step that must come first).
    virtual void open(Context opened);
    // As `open`, at the writing-notes step.
    virtual void openNotes(Context opened);
    // Ends the session: work in flight stops, pending note edits are saved.
    virtual void close();
    void confirmDisclosure();
    // The tray's Return.
    virtual void submit();
    // Back from the writing notes: true when the step was `notes` (the composer closes the tray
    // on false). The composer's Escape.
    virtual bool handleEscape();
    void showNotes();
    virtual void moveHighlight(int delta);
    virtual void setHighlight(int index);
    void take(int index);
    void sendLatestFive();
    void askAgain();
    void run();
    void cancel();
    // The writing-notes form's own undo of its edits, which Ctrl+Z reaches when its field has
    // nothing left to undo.
    [[nodiscard]] virtual bool notesCanUndo() const;
    virtual void undoNotes();

protected:
    // For a test twin that plays the tray itself: no engine, no notes.
    WritingHelpModel() = default;

private:
    WritingHelpModel(std::shared_ptr<WritingHelpEngine> engine, std::shared_ptr<WritingNotesStore> notesStore,
                     asio::any_io_executor main);

    // The step opening and leaving the notes choose: off, the disclosure still to give, or rewrite.
    [[nodiscard]] Step chosenStep() const;
    void loadNotesTargets();
    void commitPendingTag();
    void saveNotes();
    void notesRowRule();
    // Applies a request's end while `number` is still the serial: a list shows, nothing idles.
    void finish(std::optional<std::vector<std::string>> list, std::int64_t number);
    void say(const std::string& text) const;

    std::shared_ptr<WritingHelpEngine> engine_{};
    std::shared_ptr<WritingNotesEditor> notes_{};
    asio::any_io_executor main_{};
    std::optional<Task> task_{};
};

}  // namespace velmo
