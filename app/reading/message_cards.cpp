/*
 * Builds the widget for one item of a thread: a line that stands for earlier messages, a folded
 * message's one-line card, or an open message's card with its header, body and extras.
 * messageCards returns the maker, and the item view it makes picks the form from the item's
 * variant. Clicks go to the pane model; its observables then refresh an open card's header and
 * receipt line in place, while showing earlier mail or opening a folded card replaces the clicked
 * item. Containers are given plain pointers to children owned elsewhere, so destructors stop
 * callbacks first and then detach children.
 */
#include "app/reading/message_cards.hpp"
#include "app/gtk/ring_focus.hpp"

#include <gtk/gtk.h>
#include <glibmm/main.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <utility>

#include "app/design/control_state_reader.hpp"
#include "app/design/inline_hint.hpp"
#include "app/design/raised_surface.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/symbol_view.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/token_colors.hpp"
#include "app/design/unread_mark.hpp"
#include "app/design/flow_layout.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/gtk/layout_intent.hpp"
#include "app/gtk/wrapper_role.hpp"
#include "app/reading/attachment_chips.hpp"
#include "app/reading/copyable_address.hpp"
#include "app/reading/message_bodies.hpp"
#include "ui/composer/composer_wording.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/spacing.hpp"
#include "ui/design/text_style.hpp"
#include "ui/reading/reply_bar_look.hpp"
#include "ui/reading/thread_pane_model.hpp"
#include "ui/reading/thread_toolbar.hpp"
#include "ui/reading/thread_wording.hpp"

namespace velmo {
namespace {

constexpr int kCardHeaderSpacing = 4;
constexpr int kCardRowSpacing = 8;
// The row adds its own spacing of 8 on both sides of the spacer, so sender and date stay at least
// 8 + 8 + 8 = 24 apart.
constexpr int kCardSenderSpacerMinimum = 8;
// The unread dot sits in the card's padding, this far before the sender's name.
constexpr double kCardHeaderDotOffset = -15;
constexpr double kCardReplyIcon = 16;
constexpr double kCardReplySide = 24;
constexpr double kCardRecipientsGlyph = 10;
constexpr int kCardRecipientsLabelSpacing = 4;
// The recipients button takes clicks this far above and below its text.
constexpr int kCardRecipientsReach = 5;
constexpr int kCardListSpacing = 12;
constexpr int kCardListTop = 4;
constexpr int kCardGroupLabelWidth = 24;
constexpr int kCardAddressSpacing = 16;
constexpr int kCardAddressLineSpacing = 8;
constexpr double kCardEarlierGlyph = 16;
constexpr int kCardReceiptSpacing = 12;

// Takes off the three text colours before adding one, so repeated calls on hover do not pile up
// classes. Pass one of these three tokens: a class for another one would not be removed by the
// next call.
void cardPaint(Gtk::Widget& widget, ColorToken token) {
    for (const ColorToken other : {ColorToken::textPrimary, ColorToken::textSecondary, ColorToken::textTertiary}) {
        widget.remove_css_class(GtkTokenSheet::foregroundClass(other));
    }
    widget.add_css_class(GtkTokenSheet::foregroundClass(token));
}

// The end ellipsis lets a label shrink below its text. Labels that must show in full, such as the
// dates, set the mode back to NONE, which has to come after this call.
void cardText(Gtk::Label& label, const TextStyle& style, ColorToken colour, bool monospacedDigits = false) {
    applyTextStyle(label, style, monospacedDigits);
    cardPaint(label, colour);
    label.set_single_line_mode(true);
    label.set_ellipsize(Pango::EllipsizeMode::END);
    label.set_xalign(0);
}

void cardAccessibleName(Gtk::Widget& widget, const std::string& name) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, name.c_str(), -1);
}

// A string_view need not end in a null character, which the C call relies on, hence the copy.
void cardAccessibleHint(Gtk::Widget& widget, std::string_view hint) {
    const std::string text(hint);
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, text.c_str(), -1);
}

// Affects assistive technologies only: the widget is still drawn and still takes clicks and focus.
void cardHidden(Gtk::Widget& widget, bool hidden) {
    gtk_accessible_update_state(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, hidden ? TRUE : FALSE, -1);
}

// The padding is set as margins, so it lies outside the widget's own area and the widget needs no
// knowledge of it.
void cardPad(Gtk::Widget& widget, const CardPadding& padding) {
    widget.set_margin_top(padding.top);
    widget.set_margin_bottom(padding.bottom);
    widget.set_margin_start(padding.horizontal);
    widget.set_margin_end(padding.horizontal);
}

// A disabled control never counts as active, even with the pointer over it.
bool cardIsActive(const ControlState& state) { return (state.isHovered || state.isPressed) && state.isEnabled; }

// GTK takes a widget type's accessible role while its class is set up, not per instance, so the
// receipt line and the open card pass this function to Glib::ExtraClassInit in their constructors.
void cardGroupClassInit(void* klass, void*) {
    gtk_widget_class_set_accessible_role(GTK_WIDGET_CLASS(klass), GTK_ACCESSIBLE_ROLE_GROUP);
}

// A widget's natural size, with the baseline counted from its top edge.
struct CardMeasure {
    int width = 0;
    int height = 0;
    int baseline = 0;
};

// GTK reports -1 for a widget without a baseline; its bottom edge is used then. A widget 18 high
// without one gets baseline 18, so it counts as 18 above the shared line and 0 below, and callers
// need no special case.
CardMeasure cardMeasure(const Gtk::Widget& widget, int forWidth = -1) {
    CardMeasure measured;
    int ignored = 0;
    widget.measure(Gtk::Orientation::HORIZONTAL, -1, ignored, measured.width, ignored, ignored);
    int baseline = -1;
    widget.measure(Gtk::Orientation::VERTICAL, forWidth, ignored, measured.height, ignored, baseline);
    measured.baseline = baseline < 0 ? measured.height : baseline;
    return measured;
}

// Takes the room of its child less `reach` above and below, so the child's clickable area can
// stand out past the row without making it taller.
class CardVerticalReach : public SingleChildWidget {
public:
    explicit CardVerticalReach(int reach) : Glib::ObjectBase("VelmoCardVerticalReach"), reach_(reach) {
        overhangByDesign(GTK_WIDGET(gobj()));
    }

protected:
    // Only the height is reduced. A child 26 high with a reach of 5 asks for 26 - 10 = 16, and
    // never for less than 0.
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override {
        SingleChildWidget::measure_vfunc(orientation, forSize, minimum, natural, minimumBaseline, naturalBaseline);
        // The child's baseline is counted from its own top, which lies above this widget's, so it
        // is not passed on.
        minimumBaseline = naturalBaseline = -1;
        if (orientation == Gtk::Orientation::HORIZONTAL) return;
        minimum = std::max(0, minimum - 2 * reach_);
        natural = std::max(0, natural - 2 * reach_);
    }
    void size_allocate_vfunc(int width, int height, int baseline) override {
        if (child() == nullptr) return;
        // Gives back what measuring took off: in a row 16 high with a reach of 5, the child starts
        // at -5 and is 26 high.
        child()->size_allocate(Gtk::Allocation(0, -reach_, width, height + 2 * reach_), baseline);
    }

private:
    int reach_;
};

}  // namespace

// Card ground.

CardGround::CardGround(Surface surface, double radius)
    : Glib::ObjectBase("VelmoCardGround"), surface_(surface), radius_(radius) {
    set_hexpand(true);
}

// The child belongs to whoever set it, often as a plain member, so the ground only lets go of it.
CardGround::~CardGround() { setChild(nullptr); }

// Hover and press report often; an unchanged fill costs no redraw.
void CardGround::setFill(std::optional<ColorToken> fill) {
    if (fill == fill_) return;
    fill_ = fill;
    queue_draw();
}

// Paints from the back: the well colour if there is one, then the hover fill, then the child. The
// fill thus covers the ground but never the text. A raised card hands this same drawing to
// raisedSurface.
void CardGround::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    graphene_rect_t bounds;
    graphene_rect_init(&bounds, 0, 0, static_cast<float>(get_width()), static_cast<float>(get_height()));
    GskRoundedRect shape;
    gsk_rounded_rect_init_from_rect(&shape, &bounds, static_cast<float>(radius_));
    GtkSnapshot* raw = snapshot->gobj();
    const auto inside = [&] {
        // Keeps both colours and the child inside the rounded corners; it must be matched by the
        // pop at the end of the lambda.
        gtk_snapshot_push_rounded_clip(raw, &shape);
        if (surface_ == Surface::well) gtk_snapshot_append_color(raw, tokenColor(ColorToken::surfaceWell).gobj(), &bounds);
        if (fill_) gtk_snapshot_append_color(raw, tokenColor(*fill_).gobj(), &bounds);
        if (child() != nullptr) snapshot_child(*child(), snapshot);
        gtk_snapshot_pop(raw);
    };
    if (surface_ == Surface::raised) {
        raisedSurface(*this, snapshot, Elevation::card, radius_, inside);
    } else {
        inside();
    }
}

// Dotted divider.

DottedDivider::DottedDivider() : Glib::ObjectBase("VelmoDottedDivider") {
    set_hexpand(true);
    // The divider is decoration: the pointer passes through it, and screen readers are told to
    // skip it.
    set_can_target(false);
    cardHidden(*this, true);
}

DottedDivider::~DottedDivider() = default;

Gtk::SizeRequestMode DottedDivider::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

void DottedDivider::measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural, int& minimumBaseline,
                                  int& naturalBaseline) const {
    // Asks for no width of its own; the horizontal expand set in the constructor is what makes it
    // span the card.
    minimum = natural = orientation == Gtk::Orientation::VERTICAL ? static_cast<int>(dotSize) : 0;
    minimumBaseline = naturalBaseline = -1;
}

void DottedDivider::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    const double width = get_width();
    if (width <= 0) return;
    const auto cairo = snapshot->append_cairo(Gdk::Rectangle(0, 0, get_width(), get_height()));
    const Gdk::RGBA colour = tokenColor(ColorToken::textTertiary);
    cairo->set_source_rgba(colour.get_red(), colour.get_green(), colour.get_blue(), colour.get_alpha());
    cairo->set_line_width(dotSize);
    cairo->set_line_cap(Cairo::Context::LineCap::ROUND);
    cairo->set_line_join(Cairo::Context::LineJoin::MITER);
    cairo->set_miter_limit(10);
    // A dash almost nothing long with round caps draws a dot as wide as the line.
    cairo->set_dash(std::vector<double>{0.001, dotPitch}, 0);
    // A stroke spreads evenly to both sides of its path, so the path runs at half the dot size to
    // fill the height exactly.
    const double middle = dotSize / 2;
    cairo->move_to(0, middle);
    cairo->line_to(width, middle);
    cairo->stroke();
}

// Earlier line.

EarlierLine::EarlierLine(std::string title, std::function<void()> action)
    : Glib::ObjectBase("VelmoEarlierLine"),
      content_(Gtk::Orientation::HORIZONTAL, kCardRowSpacing),
      glyph_(std::make_unique<SymbolView>(Glyph::forward, kCardEarlierGlyph)),
      ground_(std::make_unique<CardGround>(CardGround::Surface::none, MessageCardRule::earlierLineRadius)),
      action_(std::move(action)) {
    glyph_->set_valign(Gtk::Align::CENTER);
    // Digits of equal width, since the title carries a count.
    cardText(title_, TextStyle::metadata, ColorToken::textSecondary, true);
    title_.set_text(title);
    title_.set_valign(Gtk::Align::CENTER);
    content_.append(*glyph_);
    content_.append(title_);
    content_.set_margin_start(MessageCardRule::earlierLinePadding);
    content_.set_margin_end(MessageCardRule::earlierLinePadding);
    content_.set_size_request(-1, MessageCardRule::earlierLineMinimumHeight);
    cardPaint(content_, ColorToken::textSecondary);
    ground_->setChild(&content_);
    button_ = std::make_unique<StyledButton>(BareButtonStyle{MessageCardRule::earlierLineRadius, std::nullopt, 0}, *ground_);
    button_->set_hexpand(true);
    cardAccessibleName(button_->button(), title);
    cardAccessibleHint(button_->button(), MessageCardRule::earlierLineHint);
    // A click leaves the keyboard where it was; from the keyboard, the column hands it on.
    button_->button().set_focus_on_click(false);
    button_->signalClicked().connect([this] {
        // The line goes away with the change; nothing of it is touched afterwards.
        const auto action = action_;
        // Runs the local copy, because action_ goes away together with this object while the call
        // may still be running.
        action();
    });
    // A press gives the strong fill, hovering the quiet one, and rest or a disabled control none.
    state_ = std::make_unique<ControlStateReader>(*ground_, [this](const ControlState& state, const auto&) {
        const bool active = cardIsActive(state);
        const ControlState::Fill fill =
            active ? (state.isPressed ? ControlState::Fill::strong : ControlState::Fill::quiet) : ControlState::Fill::none;
        ground_->setFill(ControlState::fillColor(fill));
        const ColorToken colour = active ? ColorToken::textPrimary : ColorToken::textSecondary;
        cardPaint(content_, colour);
        // The title has a colour class of its own from cardText, which wins over one inherited
        // from the row, so both are painted.
        cardPaint(title_, colour);
    });
    setChild(button_.get());
}

// The reader goes first because its callback paints the ground and the texts; after that the
// button can be detached and destroyed with the other members.
EarlierLine::~EarlierLine() {
    state_.reset();
    setChild(nullptr);
}

// Folded card.

FoldedLine::FoldedLine(const ThreadMessage& message, const ThreadWording& wording)
    : Glib::ObjectBase("VelmoFoldedLine") {
    const auto& summary = message.summary;
    cardText(sender_, summary.isUnread ? TextStyle::rowSubjectUnread : TextStyle::rowSender, ColorToken::textPrimary);
    sender_.set_text(MessageCardRule::displayName(summary));
    cardText(preview_, TextStyle::rowSubject, ColorToken::textSecondary);
    preview_.set_text(message.preview);
    // An empty preview is hidden rather than left blank, so that measuring and placing can leave
    // it out together with its gap.
    preview_.set_visible(!message.preview.empty());
    cardText(date_, TextStyle::metadata, ColorToken::textTertiary, true);
    date_.set_ellipsize(Pango::EllipsizeMode::NONE);
    date_.set_text(wording.messageDate(summary.date));
    // The labels are attached directly, without a layout container, so the destructor has to
    // unparent them one by one.
    for (Gtk::Label* label : {&sender_, &preview_, &date_}) label->set_parent(*this);
    if (summary.isUnread) {
        mark_ = std::make_unique<UnreadMark>();
        mark_->set_parent(*this);
    }
}

FoldedLine::~FoldedLine() {
    for (Gtk::Label* label : {&sender_, &preview_, &date_}) label->unparent();
    if (mark_) mark_->unparent();
}

// Texts of a single line are as high at one width as at another, so GTK need not ask for height by
// width.
Gtk::SizeRequestMode FoldedLine::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

void FoldedLine::measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural, int& minimumBaseline,
                               int& naturalBaseline) const {
    minimumBaseline = naturalBaseline = -1;
    const int side = MessageCardRule::foldedCardPadding;
    const auto date = cardMeasure(date_);
    if (orientation == Gtk::Orientation::HORIZONTAL) {
        // Only the date must fit; the sender and preview give way.
        const auto sender = cardMeasure(sender_);
        const auto preview = preview_.get_visible() ? cardMeasure(preview_) : CardMeasure{};
        minimum = 2 * side + MessageCardRule::lineSpacing + date.width;
        // The minimum already holds one gap, before the date; a preview adds its width and a
        // second gap. With a padding of 10, a gap of 8 and widths of 80, 200 and 40, the minimum
        // is 20 + 8 + 40 = 68 and the natural width 68 + 80 + 208 = 356.
        natural = minimum + sender.width + (preview.width > 0 ? preview.width + MessageCardRule::lineSpacing : 0);
        return;
    }
    const auto sender = cardMeasure(sender_);
    const auto preview = preview_.get_visible() ? cardMeasure(preview_) : sender;
    // The height is the tallest part above the shared baseline plus the deepest part below it,
    // which can exceed the tallest label. A sender 20 high with baseline 15 and a date 16 high
    // with baseline 12 give 15 + 5 = 20.
    const int ascent = std::max({sender.baseline, preview.baseline, date.baseline});
    const int descent = std::max({sender.height - sender.baseline, preview.height - preview.baseline,
                                  date.height - date.baseline});
    minimum = natural = std::max(MessageCardRule::foldedCardMinimumHeight, ascent + descent);
}

void FoldedLine::size_allocate_vfunc(int width, int height, int) {
    const int side = MessageCardRule::foldedCardPadding;
    const auto sender = cardMeasure(sender_);
    const auto preview = preview_.get_visible() ? cardMeasure(preview_) : CardMeasure{};
    const auto date = cardMeasure(date_);
    // The rule splits the width left inside the padding among the three texts, from their natural
    // widths and the gap.
    const auto widths = MessageCardRule::foldedLineWidths(width - 2 * side, sender.width, preview.width, date.width,
                                                          MessageCardRule::lineSpacing);
    // The three texts share their first baseline, the line centred in the card.
    const int ascent = std::max({sender.baseline, preview.baseline, date.baseline});
    const int descent = std::max({sender.height - sender.baseline, preview.height - preview.baseline,
                                  date.height - date.baseline});
    // With ascent 15 and descent 5 in a card 40 high, the top is 10. A sender with baseline 15 is
    // placed at 10, a date with baseline 12 at 13, and both baselines fall on 25.
    const int top = (height - ascent - descent) / 2;
    const auto place = [&](Gtk::Label& label, const CardMeasure& measured, int x, int labelWidth) {
        label.size_allocate(Gtk::Allocation(x, top + ascent - measured.baseline, labelWidth, measured.height), -1);
    };
    place(sender_, sender, side, widths.sender);
    if (preview_.get_visible()) place(preview_, preview, side + widths.sender + MessageCardRule::lineSpacing, widths.preview);
    // Placed from the trailing edge, so spare width collects in front of the date and dates line
    // up from card to card.
    place(date_, date, width - side - widths.date, widths.date);
    // The mark lies in the card's leading padding, centred by height, and takes no width from the
    // texts.
    if (mark_) {
        const int size = static_cast<int>(UnreadMark::size);
        mark_->size_allocate(Gtk::Allocation(MessageCardRule::unreadMarkInset, (height - size) / 2, size, size), -1);
    }
}

FoldedMessage::FoldedMessage(const ThreadMessage& message, const ThreadWording& wording, std::function<void()> action)
    : Glib::ObjectBase("VelmoFoldedMessage"),
      line_(message, wording),
      ground_(std::make_unique<CardGround>(
          message.summary.isFromMe ? CardGround::Surface::well : CardGround::Surface::raised,
          MessageCardRule::foldedCardRadius)),
      action_(std::move(action)),
      label_(MessageCardRule::foldedCardLabel(message, wording)) {
    line_.set_hexpand(true);
    ground_->setChild(&line_);
    button_ = std::make_unique<StyledButton>(BareButtonStyle{MessageCardRule::foldedCardRadius, std::nullopt, 0}, *ground_);
    button_->set_hexpand(true);
    cardAccessibleName(button_->button(), label_);
    cardAccessibleHint(button_->button(), MessageCardRule::foldedCardHint);
    button_->button().set_focus_on_click(false);
    // One element to assistive technologies: the label already reads every part.
    cardHidden(line_, true);
    button_->signalClicked().connect([this] {
        // The card is replaced by the open one during the call; nothing of it is touched afterwards.
        const auto action = action_;
        // As in the earlier line, the copy outlives action_ if the card goes during the call.
        action();
    });
    // Hover and press look the same here. Without a fill the card's own ground, well or raised,
    // shows again.
    state_ = std::make_unique<ControlStateReader>(*ground_, [this](const ControlState& state, const auto&) {
        const bool active = cardIsActive(state);
        ground_->setFill(active ? std::optional(ColorToken::surfaceSelected) : std::nullopt);
        cardPaint(line_.preview(), active ? ColorToken::textPrimary : ColorToken::textSecondary);
    });
    setChild(button_.get());
}

// Same order as the earlier line: the callback that paints the ground and preview ends before
// anything it touches.
FoldedMessage::~FoldedMessage() {
    state_.reset();
    setChild(nullptr);
}

// Receipt request.

ReceiptRequestLine::ReceiptRequestLine(const ThreadMessage& message, std::shared_ptr<ThreadPaneModel> pane)
    : Glib::ObjectBase("VelmoReceiptRequestLine"),
      Glib::ExtraClassInit(cardGroupClassInit),
      CappedWidth(kMaximumWidth, Placement::leading),
      messageID_(message.id),
      pane_(std::move(pane)),
      stack_(Gtk::Orientation::HORIZONTAL, kCardReceiptSpacing) {
    applyTextStyle(request_, TextStyle::metadata);
    cardPaint(request_, ColorToken::textTertiary);
    request_.set_text(std::string(ComposerWording::receiptRequested));
    // This sentence must be readable in full, so it wraps instead of taking cardText's single
    // ellipsized line. WORD_CHAR also breaks inside a word that is wider than the line.
    request_.set_wrap(true);
    request_.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    request_.set_xalign(0);
    request_.set_hexpand(true);
    request_.set_valign(Gtk::Align::CENTER);
    button_ = std::make_unique<StyledButton>(ContentButtonStyle{true}, std::string(ComposerWording::sendReceipt));
    button_->set_valign(Gtk::Align::CENTER);
    cardAccessibleHint(button_->button(), MessageCardRule::receiptHint);
    button_->signalClicked().connect([this] { pane_->perform(ThreadPaneAction::sendReadReceipt, messageID_); });
    stack_.append(request_);
    stack_.append(*button_);
    setChild(&stack_);
    // The subscription covers later changes; the direct call after it brings the button, built as
    // available, in line with what the host can do now.
    subscription_ = pane_->hostActions.subscribe([this] { refresh(); });
    refresh();
}

ReceiptRequestLine::~ReceiptRequestLine() {
    // Ended before the child is detached, so a change of the host's actions cannot reach a line
    // that is being taken apart.
    subscription_ = {};
    setChild(nullptr);
}

void ReceiptRequestLine::refresh() {
    const bool available = pane_->canPerform(ThreadPaneAction::sendReadReceipt);
    const ButtonStyle style = ContentButtonStyle{available};
    // hostActions can change for reasons unrelated to receipts; the style is replaced only when it
    // really differs.
    if (!(button_->style() == style)) button_->setStyle(style);
    button_->set_sensitive(available);
}

// Tracking note.

TrackingBlockedLine::TrackingBlockedLine() : Glib::ObjectBase("VelmoTrackingBlockedLine") {
    cardText(title_, TextStyle::metadata, ColorToken::textTertiary);
    title_.set_ellipsize(Pango::EllipsizeMode::NONE);
    title_.set_text(std::string(TrackingReport::title));
    // Takes no room in the header until a report with something in it arrives.
    set_visible(false);
}

// The hint wraps title_, so it is first taken out of this line and then destroyed, which lets go
// of the title while that still exists.
TrackingBlockedLine::~TrackingBlockedLine() {
    setChild(nullptr);
    hint_.reset();
}

void TrackingBlockedLine::setReport(TrackingReport report) {
    // An equal report is skipped only if the hint is present exactly when the report has content.
    // The second test keeps a first report from being dropped merely because it equals the initial
    // report_.
    if (report == report_ && (hint_ != nullptr) == !report.isEmpty()) return;
    report_ = report;
    // The old hint must be out of the line and gone before a new one can wrap the same title.
    setChild(nullptr);
    hint_.reset();
    set_visible(!report_.isEmpty());
    if (report_.isEmpty()) return;
    hint_ = std::make_unique<InlineHintSource>(title_, InlineHintLabel{report_.summary(), std::nullopt, std::nullopt},
                                               InlineHintEdge::belowTrailing, false, true);
    cardAccessibleName(title_, report_.accessibilityLabel());
    setChild(hint_.get());
}

// Sender block.

SenderBlock::SenderBlock(const MessageSummary& summary, bool isUnread, asio::any_io_executor mainExecutor)
    : Glib::ObjectBase("VelmoSenderBlock"), full_(Gtk::Orientation::HORIZONTAL, kCardRowSpacing) {
    // Prepares up to two forms of the sender in the same place: a compact one that always exists,
    // and name beside address, which needs a name. Allocation picks the one to draw.
    const TextStyle& style = isUnread ? TextStyle::rowSubjectUnread : TextStyle::rowSender;
    if (summary.from) {
        // The header names the sender as they wrote themselves, never "You".
        compactAddress_ = std::make_unique<CopyableAddress>(*summary.from, summary.from->displayName(), style,
                                                            ColorToken::textPrimary, true, mainExecutor);
        compact_ = compactAddress_.get();
    } else {
        cardText(unknown_, style, ColorToken::textPrimary);
        unknown_.set_text("Unknown sender");
        compact_ = &unknown_;
    }
    compact_->set_parent(*this);
    // Without a name, the second form would have only the address to show, so the compact form
    // stands alone.
    hasFull_ = summary.from && !summary.from->name.empty();
    if (hasFull_) {
        cardText(name_, style, ColorToken::textPrimary);
        // This form is drawn only when the name and address fit, so the name needs no ellipsis.
        name_.set_ellipsize(Pango::EllipsizeMode::NONE);
        name_.set_selectable(true);
        ringSelectableText(name_);
        name_.set_text(summary.from->name);
        address_ = std::make_unique<CopyableAddress>(*summary.from, summary.from->email, TextStyle::rowSubject,
                                                     ColorToken::textTertiary, false, mainExecutor);
        full_.set_baseline_position(Gtk::BaselinePosition::TOP);
        name_.set_valign(Gtk::Align::BASELINE);
        address_->set_valign(Gtk::Align::BASELINE);
        full_.append(name_);
        full_.append(*address_);
        full_.set_parent(*this);
    }
    // Sets the targeting, focus and hidden states once here, because allocation calls choose only
    // when the form changes.
    choose(hasFull_);
}

SenderBlock::~SenderBlock() {
    // compact_ only points at the address or the "Unknown sender" label, and either way it was
    // parented here. The full row was attached only if there was a name, and it gives back the
    // address it does not own.
    compact_->unparent();
    if (hasFull_) {
        full_.remove(*address_);
        full_.unparent();
    }
}

std::string SenderBlock::compactText() const {
    if (compactAddress_) return compactAddress_->text();
    return unknown_.get_text();
}

void SenderBlock::choose(bool full) {
    showsFull_ = full;
    // The form not drawn takes neither clicks nor the keyboard: a Tab onto it would rest unseen
    // on a control a screen reader is told is hidden.
    if (hasFull_) {
        full_.set_can_target(full);
        full_.set_can_focus(full);
        cardHidden(full_, !full);
    }
    compact_->set_can_target(!full);
    compact_->set_can_focus(!full);
    cardHidden(*compact_, full);
}

Gtk::SizeRequestMode SenderBlock::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

void SenderBlock::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                                int& minimumBaseline, int& naturalBaseline) const {
    int compactMinimum = 0, compactNatural = 0, compactMinimumBaseline = -1, compactNaturalBaseline = -1;
    compact_->measure(orientation, forSize, compactMinimum, compactNatural, compactMinimumBaseline, compactNaturalBaseline);
    minimum = compactMinimum;
    natural = compactNatural;
    minimumBaseline = compactMinimumBaseline;
    naturalBaseline = compactNaturalBaseline;
    if (!hasFull_) return;
    int fullMinimum = 0, fullNatural = 0, fullMinimumBaseline = -1, fullNaturalBaseline = -1;
    full_.measure(orientation, -1, fullMinimum, fullNatural, fullMinimumBaseline, fullNaturalBaseline);
    if (orientation == Gtk::Orientation::HORIZONTAL) {
        // The minimum stays that of the compact form, so the row can still narrow, while the
        // natural width asks for the wider form. A compact form of 20 to 90 beside a full one of
        // 240 gives 20 to 240.
        natural = std::max(natural, fullNatural);
    } else {
        // The height covers both forms, so switching between them does not move the rows below.
        minimum = std::max(minimum, fullMinimum);
        natural = std::max(natural, fullNatural);
        // The two forms may have different baselines, so none is promised.
        minimumBaseline = naturalBaseline = -1;
    }
}

void SenderBlock::size_allocate_vfunc(int width, int height, int baseline) {
    bool full = false;
    if (hasFull_) {
        int ignored = 0, nameWidth = 0, addressWidth = 0;
        // The widths wanted by name and address are compared with the width actually given, along
        // with the row's gap of 8. The choice therefore follows each resize without keeping state
        // beyond showsFull_.
        name_.measure(Gtk::Orientation::HORIZONTAL, -1, ignored, nameWidth, ignored, ignored);
        address_->measure(Gtk::Orientation::HORIZONTAL, -1, ignored, addressWidth, ignored, ignored);
        full = MessageCardRule::nameAndAddressFit(width, nameWidth, addressWidth, kCardRowSpacing);
    }
    // Before the children's allocation: a change of what may take the keyboard queues a resize,
    // which would void an allocation given first and leave the drawn form unallocated.
    if (full != showsFull_) choose(full);
    // Both forms remain visible children for GTK, so both are allocated, one over the other;
    // drawing is what shows just one.
    if (hasFull_) full_.size_allocate(Gtk::Allocation(0, 0, width, height), baseline);
    compact_->size_allocate(Gtk::Allocation(0, 0, width, height), baseline);
}

// The default would draw both children on top of each other.
void SenderBlock::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    if (showsFull_) {
        snapshot_child(full_, snapshot);
    } else {
        snapshot_child(*compact_, snapshot);
    }
}

// Header.

struct MessageHeader::ListGroup {
    // The addresses outlive the layout that holds them.
    std::vector<std::unique_ptr<CopyableAddress>> addresses;
    // Members are destroyed in reverse order, so the flow, label and row are gone before the
    // addresses above.
    Gtk::Box row{Gtk::Orientation::HORIZONTAL, kCardRowSpacing};
    Gtk::Label label;
    FlowContainer people{kCardAddressSpacing, kCardAddressLineSpacing};
};

MessageHeader::MessageHeader(const ThreadMessage& message, std::shared_ptr<ThreadPaneModel> pane,
                             const ThreadWording& wording)
    : Gtk::Box(Gtk::Orientation::VERTICAL, kCardHeaderSpacing),
      message_(message),
      pane_(std::move(pane)),
      recipientsText_(wording.recipientsLine(message.summary)),
      lists_(wording.recipientLists(message.summary)),
      senderRow_(Gtk::Orientation::HORIZONTAL, kCardRowSpacing),
      sender_(std::make_unique<SenderBlock>(message.summary, message.summary.isUnread, pane_->mainExecutor())),
      recipientsRow_(Gtk::Orientation::HORIZONTAL, kCardRowSpacing),
      recipientsLabel_(Gtk::Orientation::HORIZONTAL, kCardRecipientsLabelSpacing),
      recipientsGlyph_(std::make_unique<SymbolView>(Glyph::forward, kCardRecipientsGlyph)) {
    set_halign(Gtk::Align::FILL);
    const auto& summary = message_.summary;

    // Sender row: who, when, Reply.
    sender_->set_valign(Gtk::Align::CENTER);
    sender_->set_hexpand(false);
    hearThroughContent(senderOverlay_);
    senderOverlay_.set_child(*sender_);
    // An overlay child adds nothing to the row's size, so the name starts at the same place
    // whether or not the message is unread.
    if (summary.isUnread) {
        mark_ = std::make_unique<UnreadMark>(true, kCardHeaderDotOffset, 0);
        mark_->set_halign(Gtk::Align::START);
        mark_->set_valign(Gtk::Align::CENTER);
        senderOverlay_.add_overlay(*mark_);
    }
    // Takes the spare width, which pushes the date and the reply button to the trailing edge.
    senderSpacer_.set_hexpand(true);
    senderSpacer_.set_size_request(kCardSenderSpacerMinimum, -1);
    cardText(date_, TextStyle::metadata, ColorToken::textTertiary, true);
    date_.set_ellipsize(Pango::EllipsizeMode::NONE);
    date_.set_text(wording.messageDate(summary.date));
    date_.set_valign(Gtk::Align::CENTER);
    // Not added to the row here: refreshReply wraps the button in its hint and appends that, after
    // the date.
    reply_ = std::make_unique<StyledButton>(
        IconButtonStyle{.symbol = Icon::reply, .size = kCardReplyIcon, .side = kCardReplySide, .isActive = false,
                        .isAvailable = true},
        std::string("Reply"));
    reply_->signalClicked().connect([this] { pane_->perform(ThreadPaneAction::reply, message_.id); });
    senderRow_.append(senderOverlay_);
    senderRow_.append(senderSpacer_);
    senderRow_.append(date_);
    append(senderRow_);

    // Recipients row: the line that unfolds, the tracking note.
    cardText(recipientsLine_, TextStyle::metadata, ColorToken::textTertiary);
    recipientsLine_.set_text(recipientsText_);
    recipientsLine_.set_valign(Gtk::Align::CENTER);
    recipientsGlyph_->set_valign(Gtk::Align::CENTER);
    recipientsLabel_.append(recipientsLine_);
    recipientsLabel_.append(*recipientsGlyph_);
    // The margins make the button taller than its text, and CardVerticalReach takes the same
    // amount off again. A text 16 high gets a button 26 high in a row that still counts 16.
    recipientsLabel_.set_margin_top(kCardRecipientsReach);
    recipientsLabel_.set_margin_bottom(kCardRecipientsReach);
    cardPaint(recipientsLabel_, ColorToken::textTertiary);
    recipientsButton_ = std::make_unique<StyledButton>(BareButtonStyle{Radius::chip, std::nullopt, 0}, recipientsLabel_);
    recipientsButton_->set_valign(Gtk::Align::CENTER);
    recipientsButton_->set_halign(Gtk::Align::START);
    cardAccessibleName(recipientsButton_->button(), recipientsText_);
    cardAccessibleHint(recipientsButton_->button(), MessageCardRule::recipientsHint);
    recipientsButton_->signalClicked().connect([this] {
        // Copied first, so the pane does not work with a string inside this header while its
        // observers run.
        const std::string id = message_.id;
        withoutAnimation([&] { pane_->toggleRecipients(id); });
    });
    recipientsState_ = std::make_unique<ControlStateReader>(recipientsLabel_, [this](const ControlState& state, const auto&) {
        const ColorToken colour = cardIsActive(state) ? ColorToken::textSecondary : ColorToken::textTertiary;
        cardPaint(recipientsLabel_, colour);
        cardPaint(recipientsLine_, colour);
    });
    recipientsOutset_ = std::make_unique<CardVerticalReach>(kCardRecipientsReach);
    recipientsOutset_->setChild(recipientsButton_.get());
    recipientsSpacer_.set_hexpand(true);
    tracking_.set_valign(Gtk::Align::CENTER);
    recipientsRow_.append(*recipientsOutset_);
    recipientsRow_.append(recipientsSpacer_);
    recipientsRow_.append(tracking_);
    append(recipientsRow_);

    subscriptions_.push_back(pane_->hostActions.subscribe([this] { refreshReply(); }));
    subscriptions_.push_back(pane_->showsRecipients.subscribe([this] { refreshRecipients(); }));
    subscriptions_.push_back(pane_->documentTracking.subscribe([this] { refreshTracking(); }));
    // First run by hand: these calls place the reply button and bring the recipients and tracking
    // note to the pane's current state.
    refreshReply();
    refreshRecipients();
    refreshTracking();
}

// Callbacks end first, then the widgets held by unique pointers are taken out of their wrappers
// and rows, before member destruction begins.
MessageHeader::~MessageHeader() {
    subscriptions_.clear();
    recipientsState_.reset();
    recipientsOutset_->setChild(nullptr);
    if (replyHint_) senderRow_.remove(*replyHint_);
}

void MessageHeader::refreshReply() {
    const bool canReply = pane_->canPerform(ThreadPaneAction::reply);
    const ButtonStyle style = IconButtonStyle{.symbol = Icon::reply, .size = kCardReplyIcon, .side = kCardReplySide,
                                              .isActive = false, .isAvailable = canReply};
    // An equal style alone is not enough to return. The button is built as available, so with a
    // host that can reply the first call finds the same style but still has to make the hint that
    // puts the button in the row.
    if (replyHint_ && reply_->style() == style) return;
    reply_->setStyle(style);
    reply_->set_sensitive(canReply);
    const auto& from = message_.summary.from;
    cardAccessibleName(reply_->button(), MessageCardRule::replyLabel(canReply, from ? from->shortName() : ""));
    // Taken out of the row while the pointer is still valid; the reset below destroys it.
    if (replyHint_) senderRow_.remove(*replyHint_);
    // The old hint lets go of the button before the new one takes it.
    replyHint_.reset();
    std::optional<std::string> note;
    // Only a button that cannot reply explains itself in the hint.
    if (!canReply) note = std::string(ThreadToolbarItem::unavailableNote);
    replyHint_ = std::make_unique<InlineHintSource>(*reply_, InlineHintLabel{"Reply", ReplyBarLook::replyKey(), note},
                                                    InlineHintEdge::belowTrailing, false, true);
    replyHint_->set_valign(Gtk::Align::CENTER);
    // Appending puts the new hint last again, so the button keeps its place after the date.
    senderRow_.append(*replyHint_);
}

void MessageHeader::refreshRecipients() {
    const bool expanded = pane_->showsRecipients->contains(message_.id);
    // The pane's set covers its other messages too; a change that does not concern this one ends
    // here, and its open list keeps its widgets.
    if (expanded_ == expanded) return;
    expanded_ = expanded;
    recipientsGlyph_->setSymbol(expanded ? Glyph::down : Glyph::forward, false);
    gtk_accessible_update_property(GTK_ACCESSIBLE(recipientsButton_->button().gobj()),
                                   GTK_ACCESSIBLE_PROPERTY_VALUE_TEXT, expanded ? "Unfolded" : "Folded", -1);
    gtk_accessible_update_state(GTK_ACCESSIBLE(recipientsButton_->button().gobj()), GTK_ACCESSIBLE_STATE_EXPANDED,
                                expanded ? TRUE : FALSE, -1);
    // The list goes before the groups whose rows it holds, and the rows before their addresses.
    if (list_) remove(*list_);
    list_.reset();
    groups_.clear();
    // While folded, no address widgets exist at all; they are made afresh at each unfolding.
    if (!expanded) return;
    list_ = std::make_unique<Gtk::Box>(Gtk::Orientation::VERTICAL, kCardListSpacing);
    list_->set_margin_top(kCardListTop);
    for (const auto& list : lists_) {
        auto group = std::make_unique<ListGroup>();
        cardText(group->label, TextStyle::metadata, ColorToken::textTertiary);
        group->label.set_text(list.label);
        // A common minimum width lets the addresses of the groups start at the same place as long
        // as the labels are no wider than 24.
        group->label.set_size_request(kCardGroupLabelWidth, -1);
        // The addresses can run over several lines; the label stays beside the first.
        group->label.set_valign(Gtk::Align::START);
        group->people.set_hexpand(true);
        for (const auto& person : list.people) {
            auto address = std::make_unique<CopyableAddress>(person, ThreadWording::nameAndAddress(person.name, person.email),
                                                             TextStyle::metadata, ColorToken::textSecondary, true,
                                                             pane_->mainExecutor());
            group->people.append(*address);
            // Moving the pointer does not move the widget, so the flow's reference stays good. The
            // same holds for the group and its row below.
            group->addresses.push_back(std::move(address));
        }
        group->row.append(group->label);
        group->row.append(group->people);
        list_->append(group->row);
        groups_.push_back(std::move(group));
    }
    append(*list_);
}

// Reads the widgets, not lists_, so the result is empty while the recipients are folded. A person
// shown as "Ann" under the label "To" gives "To Ann".
std::vector<std::string> MessageHeader::listedAddresses() const {
    std::vector<std::string> listed;
    for (const auto& group : groups_) {
        for (const auto& address : group->addresses) listed.push_back(group->label.get_text() + " " + address->text());
    }
    return listed;
}

// Runs for a change in any message's tracking; setReport drops a report that is the same as
// before.
void MessageHeader::refreshTracking() { tracking_.setReport(pane_->trackingReport(message_)); }

// Open card.

OpenMessage::OpenMessage(const ThreadMessage& message, bool showsHeader, ThreadPaneModel& pane,
                         const ThreadWording& wording, Observable<std::optional<LinkTarget>>& hoveredLink,
                         const std::shared_ptr<ThreadRendering>& rendering)
    : Glib::ObjectBase("VelmoOpenMessage"),
      Glib::ExtraClassInit(cardGroupClassInit),
      parts_(MessageCardRule::openCardParts(message, showsHeader)),
      label_(MessageCardRule::openCardLabel(message, wording)),
      stack_(Gtk::Orientation::VERTICAL, 0),
      ground_(std::make_unique<CardGround>(
          message.summary.isFromMe ? CardGround::Surface::well : CardGround::Surface::raised,
          MessageCardRule::openCardRadius)) {
    set_hexpand(true);
    // The pane must already be owned by a shared_ptr, otherwise shared_from_this throws. The
    // header, receipt line and attachment row then share ownership of it.
    const auto held = pane.shared_from_this();
    // The card rule decides which parts exist and how each is padded. They are appended from top
    // to bottom, so the order of these blocks is the order on screen.
    if (parts_.header) {
        header_ = std::make_unique<MessageHeader>(message, held, wording);
        cardPad(*header_, *parts_.header);
        stack_.append(*header_);
    }
    if (parts_.divider) {
        divider_ = std::make_unique<DottedDivider>();
        cardPad(*divider_, *parts_.divider);
        stack_.append(*divider_);
    }
    body_ = messageBody(message, pane, hoveredLink, rendering);
    if (body_) {
        cardPad(*body_, parts_.bodyPadding);
        stack_.append(*body_);
    }
    if (parts_.receiptLine) {
        receipt_ = std::make_unique<ReceiptRequestLine>(message, held);
        cardPad(*receipt_, *parts_.receiptLine);
        stack_.append(*receipt_);
    }
    if (parts_.attachmentRow) {
        attachments_ = std::make_unique<AttachmentRow>(message.files, held, wording, message.id);
        cardPad(*attachments_, *parts_.attachmentRow);
        stack_.append(*attachments_);
    }
    ground_->setChild(&stack_);
    setChild(ground_.get());
    cardAccessibleName(*this, label_);
}

OpenMessage::~OpenMessage() {
    // Detached from the outside in: the card lets go of the ground, then the ground of the stack,
    // so neither holds the other when the members go.
    setChild(nullptr);
    ground_->setChild(nullptr);
}

// Item view.

ThreadItemView::ThreadItemView(const ThreadItem& item, ThreadPaneModel& pane, const ThreadWording& wording,
                               Observable<std::optional<LinkTarget>>& hoveredLink,
                               const std::shared_ptr<ThreadRendering>& rendering)
    : Glib::ObjectBase("VelmoThreadItemView") {
    set_hexpand(true);
    // The click actions hold the pane weakly, so a card does not keep it alive, and a click after
    // the pane is gone does nothing.
    const std::weak_ptr<ThreadPaneModel> weak = pane.shared_from_this();
    if (const auto* earlier = std::get_if<ThreadItem::Earlier>(&item.value)) {
        earlier_ = std::make_unique<EarlierLine>(wording.earlierMessages(earlier->count), [weak] {
            if (const auto held = weak.lock()) withoutAnimation([&] { held->showEarlier(); });
        });
        setChild(earlier_.get());
        return;
    }
    const ThreadMessage* message = item.message();
    // An item without a message leaves the view empty.
    if (message == nullptr) return;
    set_margin_start(MessageCardRule::indent(message->summary));
    if (const auto* folded = std::get_if<ThreadItem::Folded>(&item.value)) {
        folded_ = std::make_unique<FoldedMessage>(folded->message, wording, [weak, id = folded->message.id] {
            // The locked pointer keeps the pane alive for the whole call, and the id is the
            // closure's own copy, since the folded message may be gone by the time of the click.
            if (const auto held = weak.lock()) withoutAnimation([&] { held->openMessage(id); });
        });
        setChild(folded_.get());
        return;
    }
    // The other two forms have returned by now. A further alternative carrying a message would
    // make this throw, so it needs a branch above.
    const auto& open = std::get<ThreadItem::Open>(item.value);
    open_ = std::make_unique<OpenMessage>(open.message, open.showsHeader, pane, wording, hoveredLink, rendering);
    setChild(open_.get());
}

ThreadItemView::~ThreadItemView() {
    setChild(nullptr);
    // The earlier line and a folded card are replaced during their own click, whose handling
    // still reaches their button afterwards: they are let go once the main loop is idle.
    if (!earlier_ && !folded_) return;
    // A callback for the main loop must be copyable, which a unique_ptr capture would prevent; the
    // shared pair gets round that.
    auto retired = std::make_shared<std::pair<std::unique_ptr<EarlierLine>, std::unique_ptr<FoldedMessage>>>(
        std::move(earlier_), std::move(folded_));
    // The callback does nothing itself: the retired widgets are destroyed when the loop drops it
    // with its capture. An open card is not held back and goes at once.
    Glib::signal_idle().connect_once([retired] {});
}

// The maker owns a share of the rendering for as long as it exists and passes the same one to each
// view it makes.
ThreadCardMaker messageCards(std::shared_ptr<ThreadRendering> rendering) {
    return [rendering = std::move(rendering)](const ThreadItem& item, ThreadPaneModel& pane, const ThreadWording& wording,
                                              Observable<std::optional<LinkTarget>>& hoveredLink)
               -> std::unique_ptr<Gtk::Widget> {
        return std::make_unique<ThreadItemView>(item, pane, wording, hoveredLink, rendering);
    };
}

}  // namespace velmo
