#pragma once
#include <glibmm/extraclassinit.h>
#include <glibmm/refptr.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/widget.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/design/color_token.hpp"
#include "ui/trays/confirm_texts.hpp"

namespace velmo {

class ControlButton;
class InboxModel;
class TextStyle;

// The ground of the trays that ask before acting, over the widget's whole area: the raised tray
// surface of radius 28, the danger colour laid on it at 0.07 when `tinted`, then `content`.
void drawAskingTrayGround(Gtk::Widget& widget, const Glib::RefPtr<Gtk::Snapshot>& snapshot, bool tinted,
                          const std::function<void()>& content);

// Their size along `orientation`: 320 wide (wider only as far as their buttons need), as tall as
// their column at that width inside the padding of 16; and the column's place inside that padding.
[[nodiscard]] int askingTrayLength(const Gtk::Widget& column, Gtk::Orientation orientation);
void placeAskingTrayColumn(Gtk::Widget& column, int width, int height, int baseline);

// A text of those trays: at the leading edge, wrapping onto as many lines as it needs.
void styleAskingTrayText(Gtk::Label& label, const TextStyle& style, ColorToken color);

// The panel that asks before something is removed: the question and one sentence, read as one,
// over a quiet "Cancel" and a red confirm button at the trailing edge, on the raised tray surface
// tinted with the danger colour, 320 points wide. For assistive technologies it is one modal
// dialog named after the confirm button; it takes the keyboard focus itself when shown. It knows
// only its texts and two actions: the keys reach them through the inbox model. Main thread only.
class ConfirmTray : public Glib::ExtraClassInit, public Gtk::Widget {
public:
    static constexpr double width = 320;
    static constexpr double padding = 16;
    static constexpr double radius = 28;
    static constexpr double tintOpacity = 0.07;

    ConfirmTray(std::string title, std::string detail, std::string confirmTitle, std::function<void()> cancel,
                std::function<void()> confirm);
    ~ConfirmTray() override;
    ConfirmTray(const ConfirmTray&) = delete;
    ConfirmTray& operator=(const ConfirmTray&) = delete;

    [[nodiscard]] const ConfirmTexts& texts() const noexcept { return texts_; }
    [[nodiscard]] ControlButton& cancelButton() noexcept { return *cancelButton_; }
    [[nodiscard]] ControlButton& confirmButton() noexcept { return *confirmButton_; }
    [[nodiscard]] Gtk::Label& titleLabel() noexcept { return title_; }
    // Why the last confirmation failed, in a line under the sentence; none hides the line.
    void setProblem(const std::optional<std::string>& problem);
    [[nodiscard]] Gtk::Label& problemLabel() noexcept { return problem_; }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    ConfirmTexts texts_;
    Gtk::Box column_{Gtk::Orientation::VERTICAL, 16};
    // One element for assistive technologies, labelled with the question and the sentence.
    GtkWidget* textBlock_;
    Gtk::Label title_;
    Gtk::Label detail_;
    Gtk::Label problem_;
    Gtk::Box buttons_{Gtk::Orientation::HORIZONTAL, 8};
    std::unique_ptr<ControlButton> cancelButton_;
    std::unique_ptr<ControlButton> confirmButton_;
};

// Asks before the space is removed: the name comes from the model ("this space" when it has none);
// Cancel closes the tray; the confirm button, with animations off, removes the space that the
// open remove-space tray carries, and does nothing once another tray has taken its place.
class RemoveSpaceTray : public ConfirmTray {
public:
    RemoveSpaceTray(std::shared_ptr<InboxModel> model, std::string spaceID);

    [[nodiscard]] const std::string& spaceID() const noexcept { return spaceID_; }

private:
    std::string spaceID_;
};

}  // namespace velmo
