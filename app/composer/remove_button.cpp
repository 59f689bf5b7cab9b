/*
 * Builds a close glyph inside a bare styled button and keeps the glyph's colour in step with the
 * control's state. The glyph is created first, because both the button and the state reader are
 * built on it.
 */
#include "app/composer/remove_button.hpp"

#include <gtk/gtk.h>

#include <utility>

#include "app/design/control_state_reader.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/symbol_view.hpp"
#include "ui/design/button_look.hpp"
#include "ui/design/gtk_token_sheet.hpp"

namespace velmo {

RemoveButton::RemoveButton(const std::string& label, std::function<void()> action)
    : Glib::ObjectBase("VelmoRemoveButton"),
      action_(std::move(action)),
      glyph_(std::make_unique<SymbolView>(Symbol{Glyph::close}, RemoveButtonLook::glyphSize)) {
    const auto frame = static_cast<int>(RemoveButtonLook::frameSide);
    const auto inset = static_cast<int>(RemoveButtonLook::hitInset);
    // The margins lie inside the button, so they take clicks as well: 16 + 2 × 4 gives the 24 on
    // each side.
    glyph_->set_size_request(frame, frame);
    glyph_->set_margin_start(inset);
    glyph_->set_margin_end(inset);
    glyph_->set_margin_top(inset);
    glyph_->set_margin_bottom(inset);
    button_ = std::make_unique<StyledButton>(RemoveButtonLook::style(), *glyph_);
    gtk_accessible_update_property(GTK_ACCESSIBLE(button_->button().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   label.c_str(), -1);
    button_->signalClicked().connect([this] {
        if (action_) action_();
    });
    set_valign(Gtk::Align::CENTER);
    setChild(button_.get());
    reader_ = std::make_unique<ControlStateReader>(*glyph_, [this](const ControlState& state, const auto&) {
        // Either colour may be set from the last state, so both go before the new one is added.
        for (const ColorToken token : {ColorToken::textPrimary, ColorToken::textSecondary}) {
            glyph_->remove_css_class(GtkTokenSheet::foregroundClass(token));
        }
        glyph_->add_css_class(GtkTokenSheet::foregroundClass(RemoveButtonLook::glyphColor(state)));
    });
}

RemoveButton::~RemoveButton() {
    // The reader goes first because its callback uses the glyph, and the button leaves the widget
    // before it is destroyed.
    reader_.reset();
    setChild(nullptr);
    button_.reset();
}

}  // namespace velmo
