#pragma once
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/gtk/idle_release.hpp"
#include "ui/composer/composer_tray.hpp"
#include "ui/composer/composer_tray_look.hpp"
#include "ui/observation/observable.hpp"

namespace velmo {

class CappedWidth;
class ComposerModel;
class ComposerOptionRow;
class SwitchControl;
class TrayField;
class TrayPanel;
class WritingHelpModel;

// The inside of the writing-help tray, made by the writing-help views; none draws nothing there.
using RewriteTrayMaker = std::function<std::unique_ptr<Gtk::Widget>(const std::shared_ptr<WritingHelpModel>&)>;

// The panel of one open composer tray: for its kind, the send check's question with its confirm
// and back lines, the time field with its heading, refusal and rows and the schedule note or the
// read-receipt switch, the matching addresses, the From choices, or the writing-help inside. It
// reads the composer model's state through `ComposerTrayLook` whenever a field it shows changes and
// only calls the model: a list row's click chooses it with animations off, the pointer entering a
// row highlights it. Its rows stay the same widgets while their choices do. The tray is fixed for
// the view's life. Main thread only.
class ComposerTrayContent : public Gtk::Box {
public:
    ComposerTrayContent(std::shared_ptr<ComposerModel> model, ComposerTray tray, RewriteTrayMaker makeRewrite = {});
    ~ComposerTrayContent() override;
    ComposerTrayContent(const ComposerTrayContent&) = delete;
    ComposerTrayContent& operator=(const ComposerTrayContent&) = delete;

    [[nodiscard]] const ComposerTray& tray() const noexcept { return tray_; }
    [[nodiscard]] const ComposerTrayLook& look() const noexcept { return look_; }
    [[nodiscard]] const std::vector<std::unique_ptr<ComposerOptionRow>>& rows() const noexcept { return rows_; }
    // The time trays' field; none in the other trays.
    [[nodiscard]] TrayField* timeField() noexcept { return field_.get(); }
    [[nodiscard]] SwitchControl* readReceiptSwitch() noexcept { return receiptSwitch_.get(); }
    // The caption shown now under the time field; none without one.
    [[nodiscard]] const Gtk::Label* refusalCaption() const noexcept;
    // Gives the keyboard to the time field, where there is one; false elsewhere.
    bool takeKeyboard();
    // Told when the title changes (the writing-help tray's step).
    std::function<void(const std::string&)> onTitleChanged{};

private:
    void refresh();
    void showRows();

    std::shared_ptr<ComposerModel> model_;
    ComposerTray tray_;
    ComposerTrayLook look_;
    struct Caption;

    std::unique_ptr<CappedWidth> header_;
    Gtk::Box headerTexts_{Gtk::Orientation::VERTICAL};
    Gtk::Label checkTitle_;
    Gtk::Label checkDetail_;
    std::unique_ptr<Caption> heading_;
    std::unique_ptr<TrayField> field_;
    std::unique_ptr<Caption> refusal_;
    Gtk::Box rowsBox_{Gtk::Orientation::VERTICAL};
    std::vector<std::unique_ptr<ComposerOptionRow>> rows_;
    std::vector<ComposerTrayLook::Row> shownRows_;
    IdleRelease<ComposerOptionRow> leavingRows_;
    std::unique_ptr<Caption> note_;
    Gtk::Box receipt_{Gtk::Orientation::VERTICAL};
    Gtk::Box receiptLine_{Gtk::Orientation::HORIZONTAL};
    Gtk::Label receiptText_;
    Gtk::Box receiptSpacer_;
    std::unique_ptr<SwitchControl> receiptSwitch_;
    Gtk::Label receiptNote_;
    std::unique_ptr<Gtk::Widget> rewrite_;
    std::vector<Subscription> subscriptions_;
};

// The tray's panel: its content framed by the tray system's panel, titled by the tray.
[[nodiscard]] std::unique_ptr<TrayPanel> makeComposerTrayPanel(const std::shared_ptr<ComposerModel>& model,
                                                               const ComposerTray& tray,
                                                               const RewriteTrayMaker& makeRewrite = {});

}  // namespace velmo
