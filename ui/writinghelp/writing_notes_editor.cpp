/*
 * Keeps the notes being edited in memory and writes them to the store level by level. Tone and tag
 * edits pass through recordEdit, which stores an undo entry and starts a save at once, while a
 * brief waits in a cancellable task for a pause in typing. Both paths change the notes first, then
 * mark the level unsaved, and end in save, which writes the whole note and clears the mark only if
 * nothing changed meanwhile. Loading flushes pending edits before it replaces the notes. The state
 * is unguarded and relies on everything running on the main executor.
 */
#include "ui/writinghelp/writing_notes_editor.hpp"

#include <algorithm>
#include <exception>
#include <string_view>

#include "platform/async/cancellation.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/thrown_type_name.hpp"
#include "ui/writinghelp/writing_help_wording.hpp"

namespace velmo {

namespace {

// Built on first use and shared by every editor in the process.
const Logger& notesLogger() {
    static const Logger logger("velmo", "writing-notes");
    return logger;
}

// Compares exactly, so a tag typed by the user has to be normalized before it is looked up.
bool holds(const WritingNote& note, std::string_view tag) {
    return std::find(note.tags.begin(), note.tags.end(), tag) != note.tags.end();
}

// The account a level names: a thread's account or the account itself; none for a space.
const std::string* accountOf(const WritingNoteLevel& level) {
    // The result points into the given level and is valid only as long as that level is.
    if (const auto* thread = std::get_if<WritingNoteLevel::Thread>(&level.value)) return &thread->accountID;
    if (const auto* account = std::get_if<WritingNoteLevel::Account>(&level.value)) return &account->accountID;
    return nullptr;
}

// All separators are single ASCII bytes, which never occur inside a longer UTF-8 character, so
// text can be split byte by byte.
constexpr bool isTagEnd(char c) { return c == ',' || c == ';' || c == ' ' || c == '\n'; }

// Takes the editor and level by value, so the coroutine frame owns both until the save ends. The
// spawning lambdas only call this function and need not outlive it.
asio::awaitable<void> saveHolding(std::shared_ptr<WritingNotesEditor> editor, WritingNoteLevel level) {
    co_await editor->save(std::move(level));
}

// Holds the editor only weakly while it sleeps: a released editor saves nothing more.
asio::awaitable<void> saveBriefLater(std::weak_ptr<WritingNotesEditor> weak, Sleep sleep, Duration delay,
                                     asio::any_io_executor main, WritingNoteLevel level) {
    if (!co_await sleptOut(std::move(sleep), delay, WaitErrors::dropped)) co_return;
    std::shared_ptr<WritingNotesEditor> editor = weak.lock();
    if (!editor) co_return;
    // Once begun the save runs to its end, whatever cancels the brief task afterwards.
    (void)Task::spawn(main, [editor, level] { return saveHolding(editor, level); });
}

}  // namespace

std::shared_ptr<WritingNotesEditor> WritingNotesEditor::make(std::shared_ptr<WritingNotesStore> store,
                                                             Duration briefDelay, asio::any_io_executor main,
                                                             Sleep sleep) {
    // The constructor is private, so std::make_shared cannot reach it. A shared_ptr must own the
    // editor, because its tasks are built from weak_from_this and shared_from_this.
    return std::shared_ptr<WritingNotesEditor>(
        new WritingNotesEditor(std::move(store), briefDelay, std::move(main), std::move(sleep)));
}

WritingNotesEditor::WritingNotesEditor(std::shared_ptr<WritingNotesStore> store, Duration briefDelay,
                                       asio::any_io_executor main, Sleep sleep)
    : store_(std::move(store)), briefDelay_(briefDelay), main_(std::move(main)), sleep_(std::move(sleep)) {}

// Stops briefs still waiting out their pause; they are not written here, so an owner that wants
// them kept awaits flush first. A save begun by startSave holds the editor, so this cannot run in
// the middle of one.
WritingNotesEditor::~WritingNotesEditor() {
    for (const auto& [level, task] : briefTasks_) task.cancel();
}

asio::awaitable<void> WritingNotesEditor::load(std::vector<Target> newTargets, bool inheriting,
                                               std::optional<WritingNoteLevel> selecting) {
    // Pending edits live only in the notes map, which is replaced below, so they have to go to the
    // store first.
    co_await flush();
    // Taken after the flush and compared after the last read. If one load holds 1 and a second
    // then takes 2, the first finds 2 at the end and delivers nothing.
    const int serial = ++loadSerial_;
    const bool preferred = selecting && std::any_of(newTargets.begin(), newTargets.end(),
                                                    [&](const Target& t) { return t.level == *selecting; });
    std::optional<WritingNoteLevel> chosen;
    // A requested level counts only if it is among the new targets; otherwise the first target is
    // chosen, and with no targets nothing is selected.
    if (preferred) chosen = selecting;
    else if (!newTargets.empty()) chosen = newTargets.front().level;
    targets.set(newTargets);
    inherits.set(inheriting);
    selected.set(chosen);
    tagInput.set({});
    undoStack.set({});
    if (!store_) {
        notes.set({});
        isLoaded.set(true);
        co_return;
    }
    Notes fresh;
    for (const Target& target : newTargets) {
        try {
            // A level with no stored note gets no entry. noteOf then shows an empty note, and undo
            // can tell "no note" from "an empty one".
            if (auto note = co_await store_->note(target.level)) fresh.insert_or_assign(target.level, std::move(*note));
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            // Cancellation ends the whole load, while any other error costs only this level its
            // note.
            if (isCancellation(error)) throw;
            // A level that cannot be read is shown without a note; the form has no place to say more.
            notesLogger().error("A writing note could not be read (%{public}s)", thrownTypeName(error));
        }
    }
    std::vector<std::string> tags;
    try {
        tags = co_await store_->tagsInUse();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (isCancellation(error)) throw;
        // Without the tags in use there are only no suggestions.
        notesLogger().error("The tags in use could not be read (%{public}s)", thrownTypeName(error));
    }
    // Nothing suspends from here on, so no other load can slip in between this check and the three
    // assignments.
    if (serial != loadSerial_) co_return;
    notes.set(std::move(fresh));
    tagsInUse.set(std::move(tags));
    isLoaded.set(true);
}

asio::awaitable<void> WritingNotesEditor::flush() {
    // A copy, because save removes levels from the set while this loop runs.
    const std::unordered_set<WritingNoteLevel> pending = *unsaved;
    for (const WritingNoteLevel& level : pending) {
        cancelBriefTask(level);
        // A failed save returns normally instead of throwing, so the remaining levels still get
        // their turn.
        co_await save(level);
    }
}

asio::awaitable<void> WritingNotesEditor::save(WritingNoteLevel level) {
    // Several saves may be started for one level; those that begin after it has been written and
    // unmarked end here.
    if (!store_ || !unsaved->contains(level)) co_return;
    // Copied before the wait, to be compared afterwards. If "ab" is being written while the brief
    // becomes "abc", the two differ and the level stays unsaved.
    const WritingNote written = noteOf(level);
    try {
        co_await store_->setNote(written, level);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        notesLogger().error("A writing note could not be saved (%{public}s)", thrownTypeName(error));
        failure.set(std::string(WritingHelpWording::saveFailed));
        co_return;
    }
    // Another edit that came in meanwhile keeps the level unsaved for its own save.
    if (noteOf(level) == written) unsaved.edit([&](auto& levels) { levels.erase(level); });
    failure.set(std::nullopt);
    if (onChange) onChange(level);
}

void WritingNotesEditor::select(const WritingNoteLevel& level) {
    if (!target(level)) return;
    // Must come before the selection changes, because addTag writes to whichever level is
    // selected.
    commitTagInput();
    selected.set(level);
    // Text that makes no tag is left in the field by the commit; clearing it keeps it from moving
    // to the next level.
    tagInput.set({});
}

WritingNote WritingNotesEditor::currentNote() const {
    if (!selected.get()) return WritingNote{};
    return noteOf(**selected);
}

std::optional<WritingNotesEditor::Target> WritingNotesEditor::target(const WritingNoteLevel& level) const {
    for (const Target& t : *targets) {
        if (t.level == level) return t;
    }
    return std::nullopt;
}

void WritingNotesEditor::setBrief(std::string text) {
    if (!selected.get()) return;
    const WritingNoteLevel level = **selected;
    WritingNote note = currentNote();
    // The same text again neither marks the level nor restarts the pause.
    if (note.brief == text) return;
    note.brief = std::move(text);
    notes.edit([&](Notes& all) { all.insert_or_assign(level, std::move(note)); });
    markUnsaved(level);
    cancelBriefTask(level);
    // Each change replaces the level's waiting task. With a delay of 400 ms, changes at 0 and 300
    // ms lead to one save at about 700 ms. Nothing is added to the undo stack.
    briefTasks_.insert_or_assign(
        level, Task::spawn(main_, [weak = weak_from_this(), sleep = sleep_, delay = briefDelay_, main = main_, level] {
            return saveBriefLater(weak, sleep, delay, main, level);
        }));
}

void WritingNotesEditor::setTone(std::optional<WritingTone> tone) {
    const std::optional<WritingTone> present = currentNote().tone;
    // With warm already set, choosing warm gives no tone; choosing direct gives direct.
    const std::optional<WritingTone> chosen = tone == present ? std::nullopt : tone;
    recordEdit([&](WritingNote& note) { note.tone = chosen; });
    if (!announce) return;
    const std::optional<WritingTone> now = currentNote().tone;
    say(now ? "Tone " + std::string(title(*now)) : std::string("Tone cleared"));
}

void WritingNotesEditor::addTag(std::string_view raw) {
    // Without a level nothing is added, so nothing is learned or announced either.
    if (!selected.get()) return;
    const std::optional<std::string> tag = WritingNote::normalizedTag(raw);
    if (!tag) return;
    const WritingNote note = currentNote();
    // A repeat or a full note ends here, before the tag is learned or announced.
    if (holds(note, *tag) || note.tags.size() >= WritingNote::tagLimit) return;
    recordEdit([&](WritingNote& edited) { edited.tags.push_back(*tag); });
    // Offers a new tag as a suggestion right away, without another load. Removing the tag or
    // undoing the edit does not take it out of this list.
    if (std::find(tagsInUse->begin(), tagsInUse->end(), *tag) == tagsInUse->end()) {
        tagsInUse.edit([&](auto& tags) { tags.push_back(*tag); });
    }
    say("Tag " + *tag + " added");
}

void WritingNotesEditor::removeTag(const std::string& tag) {
    if (!holds(currentNote(), tag)) return;
    recordEdit([&](WritingNote& note) { std::erase(note.tags, tag); });
    say("Tag " + tag + " removed");
}

void WritingNotesEditor::removeLastTag() {
    if (!tagInput->empty()) return;
    // The copy is needed: removeTag takes its tag by reference and still uses it after the edit
    // has replaced the note in the map.
    const WritingNote note = currentNote();
    if (note.tags.empty()) return;
    removeTag(note.tags.back());
}

void WritingNotesEditor::commitTagInput() {
    // Input that gives no tag stays in the field for further typing.
    if (!WritingNote::normalizedTag(*tagInput)) return;
    const std::string input = *tagInput;
    tagInput.set({});
    addTag(input);
}

void WritingNotesEditor::updateTagInput(std::string text) {
    if (std::none_of(text.begin(), text.end(), isTagEnd)) {
        tagInput.set(std::move(text));
        return;
    }
    // "red,blu" becomes "red" and "blu": red is added and blu stays in the field as unfinished
    // input. "red," leaves an empty last piece and so an empty field.
    std::vector<std::string> pieces(1);
    for (char c : text) {
        if (isTagEnd(c)) pieces.emplace_back();
        else pieces.back() += c;
    }
    tagInput.set({});
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) addTag(pieces[i]);
    tagInput.set(std::move(pieces.back()));
}

std::vector<WritingTone> WritingNotesEditor::toneChoices() const {
    std::vector<WritingTone> choices(writingTonePresets.begin(), writingTonePresets.end());
    // A note that already uses this tone keeps it on offer, whatever the profiles say, so that it
    // can still be cleared by choosing it again.
    bool mine = currentNote().tone == WritingTone::mine;
    if (!mine) {
        const std::string* account = selected.get() ? accountOf(**selected) : nullptr;
        // A thread or account needs a profile for its own account. A space names none, so a
        // profile of any account is enough, as it is when nothing is selected.
        mine = account ? accountsWithToneProfile->contains(*account) : !accountsWithToneProfile->empty();
    }
    if (mine) choices.push_back(WritingTone::mine);
    return choices;
}

WritingNotes WritingNotesEditor::layeredNotes() const {
    WritingNotes layered;
    if (!*inherits) return layered;
    for (const Target& t : *targets) {
        const auto entry = notes->find(t.level);
        layered[t.level.kind()] = entry == notes->end() ? std::nullopt : std::optional<WritingNote>(entry->second);
    }
    return layered;
}

namespace {

// The pointer leads into the targets and lasts only until they change; both callers copy the title
// at once.
template <class Targets>
const std::string* firstTitleOf(const Targets& targets, WritingNoteLevel::Kind kind) {
    for (const auto& t : targets) {
        if (t.level.kind() == kind) return &t.title;
    }
    return nullptr;
}

}  // namespace

std::optional<std::pair<WritingTone, std::string>> WritingNotesEditor::inheritedTone() const {
    // A tone of the note's own hides the inherited one.
    if (!*inherits || !selected.get() || currentNote().tone) return std::nullopt;
    const auto tone = layeredNotes().inheritedTone(selected.get()->kind());
    if (!tone) return std::nullopt;
    const std::string* source = firstTitleOf(*targets, tone->source);
    if (!source) return std::nullopt;
    return std::pair{tone->value, *source};
}

std::vector<std::pair<std::vector<std::string>, std::string>> WritingNotesEditor::inheritedTags() const {
    std::vector<std::pair<std::vector<std::string>, std::string>> shown;
    if (!*inherits || !selected.get()) return shown;
    const WritingNote note = currentNote();
    for (auto& [tags, source] : layeredNotes().inheritedTags(selected.get()->kind())) {
        // Only tags the note lacks are shown. If it holds a and a broader level has a and b, b
        // remains; if it holds both, the list is empty and left out.
        std::erase_if(tags, [&](const std::string& tag) { return holds(note, tag); });
        const std::string* title = firstTitleOf(*targets, source);
        if (!tags.empty() && title) shown.emplace_back(std::move(tags), *title);
    }
    return shown;
}

std::vector<std::string> WritingNotesEditor::tagSuggestions() const {
    std::vector<std::string> kept;
    const WritingNote note = currentNote();
    if (note.tags.size() >= WritingNote::tagLimit) return kept;
    // Without usable input the prefix is empty, which every tag starts with, so the first tags in
    // use are offered.
    const std::string prefix = WritingNote::normalizedTag(*tagInput).value_or("");
    for (const std::string& tag : *tagsInUse) {
        if (kept.size() == 5) break;
        // Skips tags the note has, tags that do not match, and one already typed in full. The
        // prefix "tr" keeps "travel" and "train" but not "work".
        if (holds(note, tag) || !tag.starts_with(prefix) || tag == prefix) continue;
        kept.push_back(tag);
    }
    return kept;
}

bool WritingNotesEditor::undo() {
    if (undoStack->empty()) return false;
    // Copied out before the pop destroys the entry; level below refers into this copy.
    UndoEntry entry = undoStack->back();
    undoStack.edit([](auto& stack) { stack.pop_back(); });
    const WritingNoteLevel& level = entry.first;
    cancelBriefTask(level);
    notes.edit([&](Notes& all) {
        // The entry is the whole earlier note, brief included. If the level had none, its entry
        // goes and the save writes an empty note.
        if (entry.second) all.insert_or_assign(level, *entry.second);
        else all.erase(level);
    });
    // The undone edit may belong to another level, which is then selected so that the change is
    // visible, provided it is still a target.
    if (selected.get() != level && target(level)) selected.set(level);
    // Has to precede startSave, as save ignores a level that is not marked.
    markUnsaved(level);
    startSave(level);
    say("Undone");
    return true;
}

WritingNote WritingNotesEditor::noteOf(const WritingNoteLevel& level) const {
    const auto entry = notes->find(level);
    return entry == notes->end() ? WritingNote{} : entry->second;
}

void WritingNotesEditor::recordEdit(const std::function<void(WritingNote&)>& change) {
    if (!selected.get()) return;
    const WritingNoteLevel level = **selected;
    const auto entry = notes->find(level);
    // Keeps "no note" apart from an empty note, so undo can restore either.
    const std::optional<WritingNote> before =
        entry == notes->end() ? std::nullopt : std::optional<WritingNote>(entry->second);
    const WritingNote base = before.value_or(WritingNote{});
    WritingNote after = base;
    change(after);
    after.tags = WritingNote::normalizedTags(after.tags);
    // An edit without effect leaves no undo step and starts no save.
    if (after == base) return;
    undoStack.edit([&](auto& stack) { stack.emplace_back(level, before); });
    notes.edit([&](Notes& all) { all.insert_or_assign(level, std::move(after)); });
    markUnsaved(level);
    // The save writes the whole note, so it also carries a brief typed since the last brief save.
    cancelBriefTask(level);
    startSave(level);
}

void WritingNotesEditor::cancelBriefTask(const WritingNoteLevel& level) {
    const auto task = briefTasks_.find(level);
    // The cancelled handle stays in the map until the next brief replaces it, so there is at most
    // one for each level.
    if (task != briefTasks_.end()) task->second.cancel();
}

void WritingNotesEditor::markUnsaved(const WritingNoteLevel& level) {
    if (unsaved->contains(level)) return;
    unsaved.edit([&](auto& levels) { levels.insert(level); });
}

void WritingNotesEditor::startSave(const WritingNoteLevel& level) {
    (void)Task::spawn(main_, [editor = shared_from_this(), level] { return saveHolding(editor, level); });
}

void WritingNotesEditor::say(const std::string& text) const {
    // Calling an empty std::function throws, and an owner need not set one.
    if (announce) announce(text);
}

}  // namespace velmo
