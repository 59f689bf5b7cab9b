/*
 * Builds the chip for one attached file out of an icon, a name, a size and, if allowed, a remove
 * button, and hands them to the frame it derives from. Each visible part is hidden from assistive
 * technologies, and the frame speaks one label made from the same name and size text.
 */
#include "app/composer/attachment_chip.hpp"

#include <gtk/gtk.h>

#include <utility>

#include "app/composer/remove_button.hpp"
#include "app/design/symbol_view.hpp"
#include "app/design/text_fonts.hpp"
#include "ui/composer/composer_wording.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/spacing.hpp"
#include "ui/design/text_style.hpp"

namespace velmo::composer {
namespace {

constexpr double kAttachmentIconSide = 16;

void attachmentPaint(Gtk::Widget& widget, ColorToken token) {
    widget.add_css_class(GtkTokenSheet::foregroundClass(token));
}

// Hides the widget from assistive technologies while it stays visible; the -1 ends GTK's argument
// list.
void attachmentUnheard(Gtk::Widget& widget) {
    gtk_accessible_update_state(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
}

}  // namespace

AttachmentChip::AttachmentChip(ComposeAttachment file, bool canRemove, std::function<void()> remove,
                               const Locale& locale)
    : ComposerChipFrame(height, maxWidth, Radius::control),
      file_(std::move(file)),
      remove_(std::move(remove)),
      icon_(std::make_unique<SymbolView>(Symbol{Icon::attachment}, kAttachmentIconSide, false)) {
    attachmentPaint(*icon_, ColorToken::textSecondary);
    attachmentUnheard(*icon_);
    icon_->set_valign(Gtk::Align::CENTER);

    // Reads the member, since the parameter has been moved from.
    name_.set_text(file_.filename);
    applyTextStyle(name_, TextStyle::metadata);
    attachmentPaint(name_, ColorToken::textPrimary);
    name_.set_single_line_mode(true);
    name_.set_ellipsize(Pango::EllipsizeMode::MIDDLE);
    name_.set_xalign(0);
    attachmentUnheard(name_);

    const std::string sizeText = ComposerWording::bytes(file_.size, locale);
    size_.set_text(sizeText);
    applyTextStyle(size_, TextStyle::metadata, true);
    attachmentPaint(size_, ColorToken::textSecondary);
    size_.set_single_line_mode(true);
    attachmentUnheard(size_);

    addPart(*icon_);
    addPart(name_);
    addPart(size_);
    if (canRemove) {
        setRemoveButton(std::make_unique<RemoveButton>(ComposerWording::removeLabel(file_.filename), [this] {
            // The callback may be empty; the button then does nothing.
            if (remove_) remove_();
        }));
    }
    set_tooltip_text(file_.filename);
    setSpokenLabel(ComposerWording::attachmentSpokenLabel(file_.filename, sizeText));
}

// The parts are members of this class and die before the base destructor runs, so the frame must
// let go of them here.
AttachmentChip::~AttachmentChip() { removeParts(); }

}  // namespace velmo::composer
