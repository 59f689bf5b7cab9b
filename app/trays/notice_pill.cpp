/*
 * Draws two pills for the foot of the list: a plain message on a raised surface, and a failure
 * heading with a button that toggles the failure tray. The message is set from outside, while the
 * heading follows an observed value. The button only changes the tray state in InboxTrays; showing
 * the tray is left to whatever observes that state.
 */
#include "app/trays/notice_pill.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <utility>
#include <variant>

#include "app/design/raised_surface.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/text_fonts.hpp"
#include "app/trays/tray_triggers.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/layout.hpp"
#include "ui/design/spacing.hpp"
#include "ui/design/text_style.hpp"
#include "ui/inbox/inbox_trays.hpp"

namespace velmo {

NoticePill::NoticePill(const std::string& message) : Glib::ObjectBase("VelmoNoticePill"), label_(message) {
    applyTextStyle(label_, TextStyle::rowSubject);
    label_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
    label_.set_wrap(true);
    // Breaks between words where it can and inside a word where it must, so a long address cannot
    // force the pill wide. Text beyond the second line ends in an ellipsis.
    label_.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    label_.set_lines(2);
    label_.set_ellipsize(Pango::EllipsizeMode::END);
    label_.set_justify(Gtk::Justification::CENTER);
    label_.set_valign(Gtk::Align::CENTER);
    label_.set_margin_start(static_cast<int>(Spacing::s4));
    label_.set_margin_end(static_cast<int>(Spacing::s4));
    set_halign(Gtk::Align::CENTER);
    set_valign(Gtk::Align::CENTER);
    setChild(&label_);
}

// The label is a member, so it is taken out of the widget before it is destroyed.
NoticePill::~NoticePill() { setChild(nullptr); }

void NoticePill::setMessage(const std::string& message) { label_.set_text(message); }

void NoticePill::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                               int& minimumBaseline, int& naturalBaseline) const {
    SingleChildWidget::measure_vfunc(orientation, forSize, minimum, natural, minimumBaseline, naturalBaseline);
    if (orientation == Gtk::Orientation::VERTICAL) {
        // One line of text is raised to the bar's height, while two lines may grow past it. The
        // label's baselines no longer fit a raised height, so none is reported.
        const int least = static_cast<int>(Layout::floatingBarHeight);
        minimum = std::max(minimum, least);
        natural = std::max(natural, least);
        minimumBaseline = naturalBaseline = -1;
    }
}

void NoticePill::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    // The radius is half the least height, so a pill of that height has fully round ends; a taller
    // one keeps the same radius.
    raisedSurface(*this, snapshot, Elevation::tray, Layout::floatingBarHeight / 2,
                  [&] { snapshot_child(label_, snapshot); });
}

FailurePill::FailurePill(std::shared_ptr<InboxTrays> trays, const Derived<TriageBarContent>& content)
    : Glib::ObjectBase("VelmoFailurePill"), PillFrame(Spacing::s4), trays_(std::move(trays)), detailsLabel_("Details") {
    applyTextStyle(title_, TextStyle::rowSubject);
    title_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::danger));
    title_.set_single_line_mode(true);
    title_.set_ellipsize(Pango::EllipsizeMode::END);
    applyTextStyle(detailsLabel_, TextStyle::rowSender);
    detailsLabel_.set_margin_end(static_cast<int>(Spacing::s1));
    details_ = std::make_unique<StyledButton>(BarButtonStyle{}, detailsLabel_);
    details_->button().set_focusable(false);
    gtk_accessible_update_property(GTK_ACCESSIBLE(details_->button().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, "Details",
                                   -1);
    // The failure tray opens anchored at the button.
    trayTrigger(*details_, InboxTray{InboxTray::Failure{}});
    details_->signalClicked().connect([this] {
        const InboxTray failure{InboxTray::Failure{}};
        // Compares with the whole tray value, so when some other tray is open the press replaces
        // it with the failure tray rather than closing it.
        if (trays_->tray.get() == failure) {
            trays_->closeTray();
        } else {
            trays_->openTray(failure);
        }
    });
    row().append(title_);
    row().append(*details_);
    // Captures `content` by reference, and a missing title becomes empty text. The same function
    // serves later changes and the first fill below, so the two cannot differ.
    const auto heading = [this, &content] { title_.set_text(content.get().state.failureTitle.value_or("")); };
    // Told only while the content lives, so reading it then is safe.
    heading_ = content.subscribe(heading);
    heading();
}

// Defined here because StyledButton is only declared in the header. `heading_` is the last member
// and so goes first, before the title label its callback writes to.
FailurePill::~FailurePill() = default;

}  // namespace velmo
