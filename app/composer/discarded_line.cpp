/*
 * Lays out one row in the constructor: the text, a stretching spacer when asked for, then the undo
 * button. Nothing here watches the composer, so the row stays as built until its owner removes it.
 */
#include "app/composer/discarded_line.hpp"

#include <gtk/gtk.h>

#include <string>

#include "app/design/styled_button.hpp"
#include "app/design/text_fonts.hpp"
#include "app/gtk/frame_animator.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/composer/composer_wording.hpp"
#include "ui/design/gtk_token_sheet.hpp"

namespace velmo {

DiscardedLine::DiscardedLine(std::shared_ptr<ComposerModel> composer, bool spans)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 8),
      text_(std::string(ComposerWording::draftDiscarded)),
      undo_([weak = std::weak_ptr<ComposerModel>(composer)] {
          // A press after the composer is gone does nothing. `held` keeps the composer alive until
          // the restore returns.
          if (const auto held = weak.lock()) withoutAnimation([&] { held->restoreDiscardedDraft(); });
      }) {
    set_valign(Gtk::Align::CENTER);
    applyTextStyle(text_, TextStyle::rowSubject);
    text_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
    text_.set_single_line_mode(true);
    text_.set_valign(Gtk::Align::CENTER);
    append(text_);
    if (spans) {
        spacer_.set_hexpand(true);
        spacer_.set_size_request(8, -1);
        append(spacer_);
    }
    auto& button = undo_.button();
    // The name is spoken in place of the button's visible content; -1 ends the variadic property
    // list.
    gtk_accessible_update_property(GTK_ACCESSIBLE(button.button().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   "Undo discard", -1);
    append(button);
}

DiscardedLine::~DiscardedLine() = default;

}  // namespace velmo
