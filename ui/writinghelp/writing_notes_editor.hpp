#pragma once
// The model behind every place that edits writing notes: the notes step of the writing-help tray
// and the writing-help section of the settings. It loads the notes of a few levels (a thread, a
// space, an account), edits the selected one's brief, tone and tags, saves each change through the
// store on its own (a brief after a pause in typing, a tone or tag at once) and undoes tone and tag
// changes one by one. Main executor only: the store works elsewhere and is awaited.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/assist/writing_note.hpp"
#include "core/assist/writing_note_level.hpp"
#include "core/assist/writing_notes.hpp"
#include "core/assist/writing_notes_store.hpp"
#include "platform/async/clock.hpp"
#include "platform/async/task.hpp"
#include "platform/hash/hash_fields.hpp"
#include "ui/observation/observable.hpp"

namespace velmo {

class WritingNotesEditor : public std::enable_shared_from_this<WritingNotesEditor> {
public:
    // One level on offer and the name the form shows for it.
    struct Target {
        WritingNoteLevel level;
        std::string title;
        bool operator==(const Target&) const = default;
    };
    // A level and its note before a recorded edit; none when it had no note.
    using UndoEntry = std::pair<WritingNoteLevel, std::optional<WritingNote>>;
    using Notes = std::unordered_map<WritingNoteLevel, WritingNote>;

    // The pause both owners give brief typing before it is saved.
    static constexpr Duration kBriefDelay = std::chrono::milliseconds(400);

    // Without a store every edit stays in memory. Its tasks run on `main`; a brief save waits
    // through `sleep`, the monotonic clock in the application.
    [[nodiscard]] static std::shared_ptr<WritingNotesEditor> make(std::shared_ptr<WritingNotesStore> store,
                                                                  Duration briefDelay, asio::any_io_executor main,
                                                                  Sleep sleep = systemSleep());
    WritingNotesEditor(const WritingNotesEditor&) = delete;
    WritingNotesEditor& operator=(const WritingNotesEditor&) = delete;
    ~WritingNotesEditor();

    // Owners and the form may assign these directly; assigning `selected` commits no tag input and
    // assigning `tagInput` splits nothing.
    Observable<std::vector<Target>> targets{};
    Observable<std::optional<WritingNoteLevel>> selected{};
    Observable<Notes> notes{};
    Observable<std::vector<std::string>> tagsInUse{};
    Observable<std::string> tagInput{};
    Observable<std::optional<std::string>> failure{};
    Observable<bool> isLoaded{false};
    Observable<bool> inherits{false};
    Observable<std::unordered_set<std::string>> accountsWithToneProfile{};
    Observable<std::vector<UndoEntry>> undoStack{};
    Observable<std::unordered_set<WritingNoteLevel>> unsaved{};

    std::function<void(const std::string&)> announce{};
    // Told after a level was saved.
    std::function<void(const WritingNoteLevel&)> onChange{};

    [[nodiscard]] const std::shared_ptr<WritingNotesStore>& store() const noexcept { return store_; }
    [[nodiscard]] Duration briefDelay() const noexcept { return briefDelay_; }

    // Saves pending edits, installs the targets and reads their notes and the tags in use; only the
    // newest of overlapping loads delivers.
    [[nodiscard]] asio::awaitable<void> load(std::vector<Target> targets, bool inherits,
                                             std::optional<WritingNoteLevel> selecting);
    // Saves every level now unsaved, one after the other.
    [[nodiscard]] asio::awaitable<void> flush();
    // Saves one unsaved level's note; a failure shows `failure` and keeps the level unsaved.
    [[nodiscard]] asio::awaitable<void> save(WritingNoteLevel level);

    // Selects a target's level, committing the pending tag input to the level selected so far.
    void select(const WritingNoteLevel& level);
    [[nodiscard]] WritingNote currentNote() const;
    [[nodiscard]] std::optional<Target> target(const WritingNoteLevel& level) const;

    // Saved `briefDelay` after the last change.
    void setBrief(std::string text);
    // Choosing the present tone clears it. Announces the tone that results.
    void setTone(std::optional<WritingTone> tone);
    void addTag(std::string_view raw);
    void removeTag(const std::string& tag);
    // Only while the tag field is empty.
    void removeLastTag();
    void commitTagInput();
    // The tag field's setter: comma, semicolon, space and line feed end a tag.
    void updateTagInput(std::string text);

    [[nodiscard]] std::vector<WritingTone> toneChoices() const;
    // The tone a broader level shows through, with that level's title.
    [[nodiscard]] std::optional<std::pair<WritingTone, std::string>> inheritedTone() const;
    // The tags broader levels show through, each list with its level's title.
    [[nodiscard]] std::vector<std::pair<std::vector<std::string>, std::string>> inheritedTags() const;
    [[nodiscard]] std::vector<std::string> tagSuggestions() const;
    [[nodiscard]] WritingNotes layeredNotes() const;
    [[nodiscard]] bool canUndo() const noexcept { return !undoStack->empty(); }
    // Puts back the note as it was before the last tone or tag change; false when there was none.
    bool undo();

private:
    WritingNotesEditor(std::shared_ptr<WritingNotesStore> store, Duration briefDelay, asio::any_io_executor main,
                       Sleep sleep);

    // The note as shown: the level's entry or the empty note.
    [[nodiscard]] WritingNote noteOf(const WritingNoteLevel& level) const;
    void recordEdit(const std::function<void(WritingNote&)>& change);
    void cancelBriefTask(const WritingNoteLevel& level);
    void markUnsaved(const WritingNoteLevel& level);
    // A save that runs to its end and keeps the editor alive meanwhile.
    void startSave(const WritingNoteLevel& level);
    void say(const std::string& text) const;

    std::shared_ptr<WritingNotesStore> store_;
    Duration briefDelay_;
    asio::any_io_executor main_;
    Sleep sleep_;
    std::unordered_map<WritingNoteLevel, Task> briefTasks_;
    int loadSerial_ = 0;
};

}  // namespace velmo

template <>
struct std::hash<velmo::WritingNotesEditor::Target> {
    std::size_t operator()(const velmo::WritingNotesEditor::Target& target) const noexcept {
        return velmo::hashFields(target.level, target.title);
    }
};
