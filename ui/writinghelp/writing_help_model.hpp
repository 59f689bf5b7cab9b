#pragma once
// The composer's view of the writing-help tray: what it hands the tray to work on, how it opens and
// closes it, and the callbacks through which a chosen answer or a close comes back. Main thread
// only.
#include <functional>
#include <optional>
#include <string>

#include "ui/observation/observable.hpp"
#include "ui/values/space_summary.hpp"
#include "ui/values/thread_summary.hpp"

namespace velmo {

class WritingHelpModel {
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

    virtual ~WritingHelpModel() = default;

    // Set by the model; the composer tray's title and its keys follow it.
    Observable<Step> step{Step::rewrite};

    // Set by the composer before it opens the tray.
    std::function<void(std::string answer)> onTake{};
    std::function<void()> onClose{};

    // Starts afresh on the context at the rewrite step (or the step that must come first).
    virtual void open(Context context) = 0;
    // As `open`, at the writing-notes step.
    virtual void openNotes(Context context) = 0;
    // Ends the session: work in flight stops, pending note edits are saved.
    virtual void close() = 0;
    // Whether the tray used the Escape key (it steps back from the writing notes).
    virtual bool handleEscape() = 0;
    // The writing-notes form's own undo of its edits, which Ctrl+Z reaches when its field has
    // nothing left to undo.
    [[nodiscard]] virtual bool notesCanUndo() const = 0;
    virtual void undoNotes() = 0;
};

}  // namespace velmo
