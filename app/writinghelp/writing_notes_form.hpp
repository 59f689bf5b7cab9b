#pragma once
#include <gtkmm/box.h>
#include <sigc++/connection.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/gtk/idle_release.hpp"
#include "app/gtk/single_child_widget.hpp"
#include "ui/observation/observable.hpp"
#include "ui/writinghelp/writing_notes_form_plan.hpp"

namespace velmo {

class FlowContainer;
class RemoveButton;
class StyledButton;
class TextWell;
class WritingNotesEditor;

// One tag of a note: the tag cut in the middle and the remove button, on a quiet rounded ground,
// 24 high and at most 160 wide. Assistive technologies meet a group named by the tag around the
// button "Remove tag …". Main thread only.
class TagChip : public SingleChildWidget {
public:
    static constexpr double height = 24;

    TagChip(std::string tag, std::function<void()> remove);
    ~TagChip() override;
    TagChip(const TagChip&) = delete;
    TagChip& operator=(const TagChip&) = delete;

    [[nodiscard]] const std::string& tag() const noexcept { return tag_; }
    [[nodiscard]] RemoveButton& removeButton() noexcept { return *remove_; }

protected:
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    std::string tag_;
    Gtk::Box line_{Gtk::Orientation::HORIZONTAL};
    Gtk::Label label_;
    std::unique_ptr<RemoveButton> remove_;
};

// The form that edits one level's writing note through its editor: the level picker (from two
// targets), the tone chips with the tone a broader level passes down, the brief growing from two
// to six lines, the tag chips with the tag field (gone at five tags, where the count line shows),
// the tags in use to add, the tags broader levels pass down, and the editor's save failure. It
// keeps nothing but the keyboard focus: every change goes to the editor and the form redraws from
// `WritingNotesFormPlan`. Assistive technologies meet one group "Writing notes". With
// `focusesBrief` the brief takes the keyboard as the form is shown. Main thread only.
class WritingNotesForm : public Gtk::Box {
public:
    WritingNotesForm(std::shared_ptr<WritingNotesEditor> editor, bool focusesBrief);
    ~WritingNotesForm() override;
    WritingNotesForm(const WritingNotesForm&) = delete;
    WritingNotesForm& operator=(const WritingNotesForm&) = delete;

    [[nodiscard]] const WritingNotesFormPlan& plan() const noexcept { return plan_; }
    // The picker's and the tone section's chips, in order; empty when not shown.
    [[nodiscard]] const std::vector<std::unique_ptr<StyledButton>>& levelChips() const noexcept { return levelChips_; }
    [[nodiscard]] const std::vector<std::unique_ptr<StyledButton>>& toneChips() const noexcept { return toneChips_; }
    [[nodiscard]] const std::vector<std::unique_ptr<TagChip>>& tagChips() const noexcept { return tagChips_; }
    [[nodiscard]] const std::vector<std::unique_ptr<StyledButton>>& suggestionChips() const noexcept {
        return suggestionChips_;
    }
    [[nodiscard]] Gtk::TextView& briefField() noexcept { return brief_; }
    // The prompt over the empty brief; `briefWell` is the ground round both.
    [[nodiscard]] Gtk::Label& briefPrompt() noexcept { return briefPrompt_; }
    [[nodiscard]] Gtk::Widget& briefWell() noexcept;
    [[nodiscard]] Gtk::Entry& tagField() noexcept { return tagField_; }
    [[nodiscard]] Gtk::Widget& tagBox() noexcept;
    [[nodiscard]] const Gtk::Label& countLine() const noexcept { return countLine_; }
    [[nodiscard]] const Gtk::Label& failureLine() const noexcept { return failure_; }
    [[nodiscard]] bool showsPicker() const noexcept { return picker_.get_visible(); }

protected:
    void on_map() override;

private:
    void refresh();
    // Hands the editor the tag field's text typed since it last took it.
    void takeTypedTag();
    void showLevels();
    void showTones();
    void showTags();
    void showSuggestions();
    void showLines(Gtk::Box& box, std::vector<std::unique_ptr<Gtk::Label>>& lines, const std::vector<std::string>& texts);

    std::shared_ptr<WritingNotesEditor> editor_;
    bool focusesBrief_;
    WritingNotesFormPlan plan_;
    bool showing_ = false;
    // Text typed into the tag field that the editor is still to take.
    sigc::connection typedTag_;

    Gtk::Box picker_{Gtk::Orientation::VERTICAL};
    std::unique_ptr<FlowContainer> levelFlow_;
    std::vector<std::unique_ptr<StyledButton>> levelChips_;

    Gtk::Box tone_{Gtk::Orientation::VERTICAL};
    Gtk::Label toneTitle_;
    std::unique_ptr<FlowContainer> toneFlow_;
    std::vector<std::unique_ptr<StyledButton>> toneChips_;
    Gtk::Label inheritedTone_;

    Gtk::Box briefSection_{Gtk::Orientation::VERTICAL};
    Gtk::Label briefTitle_;
    Gtk::Overlay briefOverlay_;
    Gtk::ScrolledWindow briefScroll_;
    Gtk::TextView brief_;
    Gtk::Label briefPrompt_;
    std::unique_ptr<TextWell> briefWell_;

    Gtk::Box tags_{Gtk::Orientation::VERTICAL};
    Gtk::Label tagsTitle_;
    std::unique_ptr<FlowContainer> tagFlow_;
    std::unique_ptr<TextWell> tagWell_;
    std::vector<std::unique_ptr<TagChip>> tagChips_;
    IdleRelease<TagChip> leavingChips_;
    Gtk::Entry tagField_;
    Gtk::Label countLine_;
    Gtk::Box inUse_{Gtk::Orientation::HORIZONTAL};
    Gtk::Label inUseTitle_;
    std::unique_ptr<FlowContainer> suggestionFlow_;
    std::vector<std::unique_ptr<StyledButton>> suggestionChips_;
    IdleRelease<StyledButton> leavingButtons_;
    Gtk::Box inheritedTags_{Gtk::Orientation::VERTICAL};
    std::vector<std::unique_ptr<Gtk::Label>> inheritedTagLines_;

    Gtk::Label failure_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace velmo
