/*
 * Builds a raised card from a title, a detail and up to two action buttons. The constructor
 * assembles the whole tree: a column with the text block and, if there is an action, a button row
 * below it. The column is then handed to the base class as the child, and snapshot_vfunc draws it
 * within the raised surface.
 */
#include "app/design/notice_card.hpp"

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include "app/design/raised_surface.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/text_fonts.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/spacing.hpp"
#include "ui/design/text_style.hpp"

namespace velmo {

// The labels are built from title and detail without moving them, since both strings are read
// again for the accessible label and description.
NoticeCard::NoticeCard(std::string title, std::string detail, std::optional<Action> primary,
                       std::optional<Action> secondary)
    : primary_(std::move(primary)),
      secondary_(std::move(secondary)),
      column_(std::make_unique<Gtk::Box>(Gtk::Orientation::VERTICAL, static_cast<int>(Spacing::s3))),
      textBlock_(std::make_unique<Gtk::Box>(Gtk::Orientation::VERTICAL, static_cast<int>(Spacing::s1))),
      title_(std::make_unique<Gtk::Label>(title)),
      detail_(std::make_unique<Gtk::Label>(detail)) {
    set_hexpand(true);
    for (Gtk::Label* text : {title_.get(), detail_.get()}) {
        text->set_xalign(0);
        text->set_halign(Gtk::Align::START);
        // Read through the block, which speaks for both.
        gtk_accessible_update_state(GTK_ACCESSIBLE(text->gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
    }
    applyTextStyle(*title_, TextStyle::rowSender);
    title_->add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));
    applyTextStyle(*detail_, TextStyle::metadata);
    detail_->add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
    // Wraps onto as many lines as it needs; the card grows in height.
    detail_->set_wrap(true);
    // Breaks inside a word when it is too long for a line, so one long word cannot force the card
    // wide.
    detail_->set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    textBlock_->append(*title_);
    textBlock_->append(*detail_);
    // Adds to the column's own margin, so the text sits slightly further in than the buttons.
    textBlock_->set_margin_start(static_cast<int>(Spacing::s1));
    textBlock_->set_margin_end(static_cast<int>(Spacing::s1));
    textBlock_->set_margin_top(static_cast<int>(Spacing::s1));
    // The title and detail are one element for assistive technologies.
    gtk_accessible_update_property(GTK_ACCESSIBLE(textBlock_->gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, title.c_str(),
                                   GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, detail.c_str(), -1);
    column_->append(*textBlock_);

    // With no action there is no row at all, so the column leaves no gap under the text.
    if (primary_ || secondary_) {
        buttonRow_ = std::make_unique<Gtk::Box>(Gtk::Orientation::HORIZONTAL, static_cast<int>(Spacing::s2));
        buttonRow_->set_valign(Gtk::Align::CENTER);
        spacer_ = std::make_unique<Gtk::Box>();
        // The spacer takes the spare width and pushes the buttons to the end, with the primary one
        // last.
        spacer_->set_hexpand(true);
        buttonRow_->append(*spacer_);
        if (secondary_) {
            secondaryButton_ = std::make_unique<StyledButton>(QuietButtonStyle{}, secondary_->title);
            secondaryButton_->signalClicked().connect([this] {
                // An action with a title but no function still gets a button; pressing it does
                // nothing.
                if (secondary_->perform) secondary_->perform();
            });
            buttonRow_->append(*secondaryButton_);
        }
        if (primary_) {
            primaryButton_ = std::make_unique<StyledButton>(PrimaryButtonStyle{}, primary_->title);
            primaryButton_->signalClicked().connect([this] {
                if (primary_->perform) primary_->perform();
            });
            buttonRow_->append(*primaryButton_);
        }
        column_->append(*buttonRow_);
    }
    column_->set_margin(static_cast<int>(Spacing::s3));
    column_->set_hexpand(true);
    setChild(column_.get());
}

// column_ is owned here while the base class refers to it, so it is detached before the members
// are destroyed.
NoticeCard::~NoticeCard() { setChild(nullptr); }

void NoticeCard::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    // The column is drawn from the callback, so raisedSurface decides when that happens.
    raisedSurface(*this, snapshot, Elevation::tray, Radius::card, [&] { snapshot_child(*column_, snapshot); });
}

}  // namespace velmo
