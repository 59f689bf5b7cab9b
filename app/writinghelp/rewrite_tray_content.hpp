#pragma once
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <memory>
#include <optional>
#include <vector>

#include "app/gtk/idle_release.hpp"
#include "ui/design/animation.hpp"
#include "ui/observation/observable.hpp"
#include "ui/writinghelp/rewrite_tray_plan.hpp"

namespace velmo {

class AlternativeRow;
class CappedWidth;
class FrameAnimator;
class RewriteRow;
class TrayField;
class WritingHelpModel;
class WritingNotesForm;

// The inside of the composer's rewrite tray, 384 wide: for the writing-help model's step the
// header and its rows, the instruction field with the phase's notice, alternatives (growing to
// 320, then scrolling) or failure row and the Notes row, or the writing-notes form alone. It keeps
// nothing but the keyboard focus: it redraws from `RewriteTrayPlan` whenever a field it shows
// changes and only calls the model. The instruction field takes the keyboard each time the rewrite
// step comes into view, the form's brief each time the notes step does. A change of step fades
// the new content in on the `tray` spring, or a 0.15 s ease-out when motion is reduced. Rows keep
// their widgets while they stand for the same commands or wordings, so the one under the pointer
// stays. Main thread only.
class RewriteTrayContent : public Gtk::Box {
public:
    RewriteTrayContent(std::shared_ptr<WritingHelpModel> help, bool reduceMotion);
    ~RewriteTrayContent() override;
    RewriteTrayContent(const RewriteTrayContent&) = delete;
    RewriteTrayContent& operator=(const RewriteTrayContent&) = delete;

    [[nodiscard]] const RewriteTrayPlan& plan() const noexcept { return plan_; }
    // The command rows under the header or the notice, in order.
    [[nodiscard]] const std::vector<std::unique_ptr<RewriteRow>>& rows() const noexcept { return rows_; }
    [[nodiscard]] const std::vector<std::unique_ptr<AlternativeRow>>& alternativeRows() const noexcept {
        return alternatives_;
    }
    [[nodiscard]] RewriteRow* notesRow() noexcept { return notesRow_.get(); }
    [[nodiscard]] TrayField* instructionField() noexcept { return field_.get(); }
    [[nodiscard]] Gtk::ScrolledWindow& alternativesList() noexcept { return list_; }
    [[nodiscard]] WritingNotesForm* notesForm() noexcept { return form_.get(); }
    [[nodiscard]] const Gtk::Label& notice() const noexcept { return notice_; }
    // The animation the last change of step moved by; none before the first.
    [[nodiscard]] const std::optional<Animation>& stepAnimation() const noexcept { return stepAnimation_; }

private:
    void refresh();
    void buildStep();
    void showRows();
    void showAlternatives();
    void showNotesRow();
    void perform(RewriteTrayPlan::Action action);
    [[nodiscard]] bool reduced() const;

    std::shared_ptr<WritingHelpModel> help_;
    bool reduceMotion_;
    RewriteTrayPlan plan_;
    std::optional<WritingHelpModel::Step> builtStep_;
    std::optional<Animation> stepAnimation_;

    Gtk::Box column_{Gtk::Orientation::VERTICAL};
    std::unique_ptr<FrameAnimator> presence_;
    Gtk::Box header_{Gtk::Orientation::VERTICAL};
    Gtk::Label headerTitle_;
    Gtk::Label headerDetail_;
    std::unique_ptr<TrayField> field_;
    Gtk::Label notice_;
    Gtk::ScrolledWindow list_;
    Gtk::Box listRows_{Gtk::Orientation::VERTICAL};
    std::vector<std::unique_ptr<AlternativeRow>> alternatives_;
    IdleRelease<AlternativeRow> leavingAlternatives_;
    Gtk::Box rowsBox_{Gtk::Orientation::VERTICAL};
    std::vector<std::unique_ptr<RewriteRow>> rows_;
    IdleRelease<RewriteRow> leavingRows_;
    std::unique_ptr<RewriteRow> notesRow_;
    std::unique_ptr<WritingNotesForm> form_;
    IdleRelease<WritingNotesForm> leavingForm_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace velmo
