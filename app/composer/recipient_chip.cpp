#include "app/composer/recipient_chip.hpp"

#include <gtk/gtk.h>

#include <utility>

#include "app/composer/remove_button.hpp"
#include "app/design/text_fonts.hpp"
#include "ui/composer/composer_wording.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/spacing.hpp"
#include "ui/design/text_style.hpp"

namespace velmo {

RecipientChip::RecipientChip(Participant recipient, bool canRemove, std::function<void()> remove)
    : ComposerChipFrame(height, maxWidth, Radius::chip), recipient_(std::move(recipient)), remove_(std::move(remove)) {
    const std::string shown = ComposerWording::chipText(recipient_);
    text_.set_text(shown);
    applyTextStyle(text_, TextStyle::rowSubject);
    text_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));
    text_.set_single_line_mode(true);
    text_.set_ellipsize(Pango::EllipsizeMode::MIDDLE);
    text_.set_xalign(0);
    // The chip speaks for its text.
    gtk_accessible_update_state(GTK_ACCESSIBLE(text_.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
    addPart(text_);
    if (canRemove) {
        setRemoveButton(std::make_unique<RemoveButton>(ComposerWording::removeLabel(shown), [this] {
            if (remove_) remove_();
        }));
    }
    set_tooltip_text(ComposerWording::chipTooltip(recipient_));
    setSpokenLabel(ComposerWording::chipSpokenLabel(recipient_));
}

RecipientChip::~RecipientChip() { removeParts(); }

}  // namespace velmo
