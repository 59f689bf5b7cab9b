#pragma once
#include <glibmm/extraclassinit.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <sigc++/connection.h>

#include <memory>
#include <vector>

#include "platform/async/clock.hpp"
#include "ui/composer/composer_send_state.hpp"
#include "ui/composer/outgoing_line_look.hpp"

namespace velmo {

class ComposerModel;
class CountdownRing;
class StyledButton;

// One line about a mail on its way out: inside the undo window a countdown ring and the seconds
// left, read at the ticks of a one-second timer from the window's start; otherwise the model's
// words for it; the subject where the line shows it, in the danger colour when the send failed;
// then its buttons (Undo, Edit, Try again), each calling the composer model, which the line holds
// weakly: a button pressed after the model went does nothing. One group to assistive technologies.
// Main thread only.
class OutgoingLineView : public Glib::ExtraClassInit, public Gtk::Box {
public:
    OutgoingLineView(std::shared_ptr<ComposerModel> model, ComposerOutgoingLine line, bool showsSubject,
                     Clock now = systemClock());
    ~OutgoingLineView() override;
    OutgoingLineView(const OutgoingLineView&) = delete;
    OutgoingLineView& operator=(const OutgoingLineView&) = delete;

    [[nodiscard]] const OutgoingLineLook& look() const noexcept { return look_; }
    [[nodiscard]] const Gtk::Label& text() const noexcept { return text_; }
    [[nodiscard]] CountdownRing* ring() noexcept { return ring_.get(); }
    [[nodiscard]] const std::vector<std::unique_ptr<StyledButton>>& buttons() const noexcept { return buttons_; }

private:
    void redraw();

    std::weak_ptr<ComposerModel> model_;
    ComposerOutgoingLine line_;
    bool showsSubject_;
    Clock now_;
    OutgoingLineLook look_{};
    std::unique_ptr<CountdownRing> ring_;
    Gtk::Label text_;
    Gtk::Box spacer_;
    std::vector<std::unique_ptr<Gtk::Box>> buttonLabels_;
    std::vector<std::unique_ptr<StyledButton>> buttons_;
    sigc::connection tick_;
};

}  // namespace velmo
