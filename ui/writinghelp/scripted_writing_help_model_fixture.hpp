#pragma once
// Test fixture: a writing-help tray that records how the composer opens and closes it; the test
// plays the user's answer or close through the callbacks the composer installed.
#include <vector>

#include "ui/writinghelp/writing_help_model.hpp"

namespace velmo {

class ScriptedWritingHelpModel final : public WritingHelpModel {
public:
    struct Opening {
        Context context;
        bool notes = false;
        bool operator==(const Opening&) const = default;
    };

    std::vector<Opening> openings;
    int closes = 0;
    int escapes = 0;
    // What `handleEscape` answers: true while the test plays the writing-notes step.
    bool usesEscape = false;
    // The notes' edits left to undo; each undo takes one.
    int notesEdits = 0;
    int notesUndos = 0;

    void open(Context context) override {
        openings.push_back({std::move(context), false});
        step.set(Step::rewrite);
    }
    void openNotes(Context context) override {
        openings.push_back({std::move(context), true});
        step.set(Step::notes);
    }
    void close() override { ++closes; }
    bool handleEscape() override {
        ++escapes;
        return usesEscape;
    }
    bool notesCanUndo() const override { return notesEdits > 0; }
    void undoNotes() override {
        if (notesEdits == 0) return;
        --notesEdits;
        ++notesUndos;
    }
};

}  // namespace velmo
