#include "app/window/gmail_labels_card_view.hpp"

#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/snapshot.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/design/cap_height_aligned.hpp"
#include "app/design/control_button.hpp"
#include "app/design/focus_ring_drawing.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/subtle_scroller.hpp"
#include "app/design/raised_surface.hpp"
#include "app/design/round_hit_shape.hpp"
#include "app/design/stack_dot.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/token_colors.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/gtk/layout_intent.hpp"
#include "app/gtk/single_child_widget.hpp"
#include "platform/format/locale.hpp"
#include "app/gtk/wrapper_role.hpp"
#include "ui/design/elevation.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/text_style.hpp"
#include "ui/labels/gmail_labels_model.hpp"

namespace velmo {
namespace {

constexpr int kCardChipSpacing = 8;
constexpr int kCardEdge = 24;
constexpr int kCardRowsInset = 12;  // the rows' highlight reaches 12 beyond the text margin
constexpr int kCardRowPaddingX = 12;
constexpr int kCardRowPaddingY = 8;

void labelsCardText(Gtk::Label& label, const TextStyle& style, ColorToken color, bool monospacedDigits = false) {
    label.set_xalign(0);
    applyTextStyle(label, style, monospacedDigits);
    label.add_css_class(GtkTokenSheet::foregroundClass(color));
}

void labelsCardOneLine(Gtk::Label& label, Pango::EllipsizeMode ellipsize) {
    label.set_single_line_mode(true);
    ellipsizeByDesign(label, ellipsize);
}

void unheardInLabelsCard(Gtk::Widget& widget) {
    gtk_accessible_update_state(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
}

void emptyLabelsCardBox(Gtk::Box& box) {
    while (Gtk::Widget* child = box.get_first_child()) box.remove(*child);
}

void measureLabelsCardPart(const Gtk::Widget& child, Gtk::Orientation orientation, int forSize, int& minimum, int& natural) {
    int ignored = 0;
    child.measure(orientation, forSize, minimum, natural, ignored, ignored);
}

}  // namespace

GmailLabelRow::GmailLabelRow(const GmailLabelRowLook& look, std::function<void(Stack)> onStack,
                             std::function<void()> onSpace)
    : Glib::ObjectBase("VelmoGmailLabelRow"), onStack_(std::move(onStack)), onSpace_(std::move(onSpace)) {
    // The first line is heard as one element; its parts are only seen.
    g_object_set(firstLine_.gobj(), "accessible-role", GTK_ACCESSIBLE_ROLE_GROUP, nullptr);
    labelsCardText(name_, TextStyle::rowSubject, ColorToken::textPrimary);
    labelsCardOneLine(name_, Pango::EllipsizeMode::MIDDLE);
    labelsCardText(skips_, TextStyle::metadata, ColorToken::textTertiary);
    labelsCardOneLine(skips_, Pango::EllipsizeMode::END);
    skips_.set_text(std::string(LabelsCardLook::kSkipsInbox));
    nameSpacer_.set_hexpand(true);
    nameSpacer_.set_size_request(8, -1);
    labelsCardText(count_, TextStyle::metadata, ColorToken::textTertiary, true);
    labelsCardOneLine(count_, Pango::EllipsizeMode::NONE);
    for (Gtk::Widget* part : {static_cast<Gtk::Widget*>(&name_), static_cast<Gtk::Widget*>(&skips_),
                              static_cast<Gtk::Widget*>(&nameSpacer_), static_cast<Gtk::Widget*>(&count_)}) {
        part->set_valign(Gtk::Align::BASELINE);
        unheardInLabelsCard(*part);
        firstLine_.append(*part);
    }
    firstLine_.set_parent(*this);

    labelsCardText(counts_, TextStyle::metadata, ColorToken::textSecondary);
    counts_.set_text(std::string(LabelsCardLook::kCountsAsInbox));
    // In the narrowest card the chips keep their words and this line gives way.
    labelsCardOneLine(counts_, Pango::EllipsizeMode::END);
    counts_.set_valign(Gtk::Align::CENTER);
    unheardInLabelsCard(counts_);
    chipLine_.append(counts_);
    for (std::size_t index = 0; index < chips_.size(); ++index) {
        const Stack stack = stackDisplayOrder[index];
        makeChip(chips_[index], look.chips[index].title, look.chips[index].dot, std::to_string(index + 1));
        chips_[index].button->signalClicked().connect([this, stack] {
            if (onStack_) onStack_(stack);
        });
        chipLine_.append(*chips_[index].button);
    }
    chipLine_.set_parent(*this);

    labelsCardText(hasSpace_, TextStyle::metadata, ColorToken::textTertiary);
    hasSpace_.set_text(std::string(LabelsCardLook::kHasSpace));
    hasSpace_.set_valign(Gtk::Align::CENTER);
    trailing_.append(hasSpace_);
    makeChip(space_, std::string(LabelsCardLook::kMakeSpace), std::nullopt, "S");
    space_.button->signalClicked().connect([this] {
        if (onSpace_) onSpace_();
    });
    trailing_.append(*space_.button);
    trailing_.set_parent(*this);
    show(look);
}

GmailLabelRow::~GmailLabelRow() {
    emptyLabelsCardBox(firstLine_);
    emptyLabelsCardBox(chipLine_);
    emptyLabelsCardBox(trailing_);
    for (Chip* chip : {&chips_[0], &chips_[1], &chips_[2], &space_}) {
        if (chip->label) emptyLabelsCardBox(*chip->label);
    }
    firstLine_.unparent();
    chipLine_.unparent();
    trailing_.unparent();
}

void GmailLabelRow::makeChip(Chip& chip, const std::string& title, std::optional<ColorToken> dot,
                             const std::string& key) {
    chip.label = std::make_unique<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 4);
    if (dot) {
        chip.dot = std::make_unique<StackDot>(*dot);
        auto aligned = std::make_unique<CapHeightAligned>(TextStyle::metadata);
        aligned->setChild(chip.dot.get());
        aligned->set_valign(Gtk::Align::BASELINE);
        chip.label->append(*aligned);
        chip.dotAligned = std::move(aligned);
    }
    chip.title = std::make_unique<Gtk::Label>(title);
    chip.title->set_valign(Gtk::Align::BASELINE);
    chip.label->append(*chip.title);
    chip.key = std::make_unique<KeyHint>(key, KeyHint::Style::plain);
    chip.key->set_valign(Gtk::Align::BASELINE);
    chip.label->append(*chip.key);
    chip.button = std::make_unique<StyledButton>(ChipButtonStyle{}, *chip.label, StyledButton::Kind::toggle);
    chip.button->set_valign(Gtk::Align::CENTER);
    // The card's keys are the router's; a click leaves the keyboard where it was.
    chip.button->button().set_focus_on_click(false);
}

void GmailLabelRow::showChip(Chip& chip, bool isOn, bool showsKey, const std::string& hint) {
    chip.button->setStyle(ChipButtonStyle{isOn});
    chip.button->setToggled(isOn);
    gtk_accessible_update_state(GTK_ACCESSIBLE(chip.button->button().gobj()), GTK_ACCESSIBLE_STATE_PRESSED,
                                isOn ? GTK_ACCESSIBLE_TRISTATE_TRUE : GTK_ACCESSIBLE_TRISTATE_FALSE, -1);
    chip.key->set_visible(showsKey);
    gtk_accessible_update_property(GTK_ACCESSIBLE(chip.button->button().gobj()), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                   hint.c_str(), -1);
}

void GmailLabelRow::show(const GmailLabelRowLook& look) {
    look_ = look;
    name_.set_text(look.name);
    name_.set_tooltip_text(look.name);
    skips_.set_visible(look.skipsInbox);
    count_.set_text(look.threadCount);
    gtk_accessible_update_property(GTK_ACCESSIBLE(firstLine_.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   look.accessibleLine.c_str(), -1);
    for (std::size_t index = 0; index < chips_.size(); ++index) {
        const LabelStackChipLook& chip = look.chips[index];
        showChip(chips_[index], chip.isOn, chip.key.has_value(), chip.accessibleHint);
        // Every row offers the same chips: each is heard with its label's name.
        const std::string spoken = look.name + ": " + chip.accessibleLabel;
        gtk_accessible_update_property(GTK_ACCESSIBLE(chips_[index].button->button().gobj()),
                                       GTK_ACCESSIBLE_PROPERTY_LABEL, spoken.c_str(), -1);
    }
    hasSpace_.set_visible(!look.spaceChip);
    space_.button->set_visible(look.spaceChip.has_value());
    if (look.spaceChip) {
        showChip(space_, look.spaceChip->isOn, look.spaceChip->key.has_value(), look.spaceChip->accessibleHint);
        const std::string spoken = look.name + ": " + std::string(LabelsCardLook::kMakeSpace);
        gtk_accessible_update_property(GTK_ACCESSIBLE(space_.button->button().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                       spoken.c_str(), -1);
    }
    queue_resize();
}

bool GmailLabelRow::fitsOnOneLine(int width) const {
    int minimum = 0;
    int chips = 0;
    int trailing = 0;
    measureLabelsCardPart(chipLine_, Gtk::Orientation::HORIZONTAL, -1, minimum, chips);
    measureLabelsCardPart(trailing_, Gtk::Orientation::HORIZONTAL, -1, minimum, trailing);
    return chips + kCardChipSpacing + trailing <= width;
}

Gtk::SizeRequestMode GmailLabelRow::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::HEIGHT_FOR_WIDTH; }

void GmailLabelRow::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                                  int& minimumBaseline, int& naturalBaseline) const {
    minimumBaseline = -1;
    naturalBaseline = -1;
    int firstMinimum = 0;
    int firstNatural = 0;
    int chipsMinimum = 0;
    int chipsNatural = 0;
    int trailingMinimum = 0;
    int trailingNatural = 0;
    if (orientation == Gtk::Orientation::HORIZONTAL) {
        measureLabelsCardPart(firstLine_, orientation, -1, firstMinimum, firstNatural);
        measureLabelsCardPart(chipLine_, orientation, -1, chipsMinimum, chipsNatural);
        measureLabelsCardPart(trailing_, orientation, -1, trailingMinimum, trailingNatural);
        minimum = std::max({firstMinimum, chipsMinimum, trailingMinimum});
        natural = std::max(firstNatural, chipsNatural + kCardChipSpacing + trailingNatural);
        return;
    }
    const int width = forSize;
    measureLabelsCardPart(firstLine_, orientation, width, firstMinimum, firstNatural);
    measureLabelsCardPart(chipLine_, orientation, -1, chipsMinimum, chipsNatural);
    measureLabelsCardPart(trailing_, orientation, -1, trailingMinimum, trailingNatural);
    const bool together = width < 0 || fitsOnOneLine(width);
    const int second = together ? std::max(chipsNatural, trailingNatural)
                                : chipsNatural + kCardChipSpacing + trailingNatural;
    const int content = firstNatural + kCardChipSpacing + second;
    minimum = std::max(content, static_cast<int>(LabelsCardLook::kRowMinimumHeight));
    natural = minimum;
}

void GmailLabelRow::size_allocate_vfunc(int width, int height, int baseline) {
    (void)baseline;
    int minimum = 0;
    int first = 0;
    int chipsWidth = 0;
    int chipsHeight = 0;
    int trailingWidth = 0;
    int trailingHeight = 0;
    measureLabelsCardPart(firstLine_, Gtk::Orientation::VERTICAL, width, minimum, first);
    measureLabelsCardPart(chipLine_, Gtk::Orientation::HORIZONTAL, -1, minimum, chipsWidth);
    measureLabelsCardPart(chipLine_, Gtk::Orientation::VERTICAL, -1, minimum, chipsHeight);
    measureLabelsCardPart(trailing_, Gtk::Orientation::HORIZONTAL, -1, minimum, trailingWidth);
    measureLabelsCardPart(trailing_, Gtk::Orientation::VERTICAL, -1, minimum, trailingHeight);
    spaceBelow_ = !fitsOnOneLine(width);
    const int second = spaceBelow_ ? chipsHeight + kCardChipSpacing + trailingHeight : std::max(chipsHeight, trailingHeight);
    const int content = first + kCardChipSpacing + second;
    // The two lines stand together in the middle of the row's height.
    const int top = std::max((height - content) / 2, 0);
    firstLine_.size_allocate(Gtk::Allocation(0, top, width, first), -1);
    const int lineTop = top + first + kCardChipSpacing;
    if (spaceBelow_) {
        chipLine_.size_allocate(Gtk::Allocation(0, lineTop, width, chipsHeight), -1);
        trailing_.size_allocate(
            Gtk::Allocation(0, lineTop + chipsHeight + kCardChipSpacing, std::min(trailingWidth, width), trailingHeight),
            -1);
        return;
    }
    const int lineHeight = second;
    chipLine_.size_allocate(Gtk::Allocation(0, lineTop + (lineHeight - chipsHeight) / 2,
                                            std::max(width - trailingWidth - kCardChipSpacing, chipsWidth), chipsHeight),
                            -1);
    trailing_.size_allocate(
        Gtk::Allocation(width - trailingWidth, lineTop + (lineHeight - trailingHeight) / 2, trailingWidth, trailingHeight),
        -1);
}

// The card's raised surface, clipped to its rounded shape: a modal dialog named by its title, as it
// locks the window, which a screen reader says as the keyboard enters it.
class GmailLabelsCardView::Surface : public SingleChildWidget {
public:
    Surface() : Glib::ObjectBase("VelmoGmailLabelsCard") {
        g_object_set(gobj(), "accessible-role", GTK_ACCESSIBLE_ROLE_DIALOG, nullptr);
        gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                       std::string(LabelsCardLook::kTitle).c_str(), GTK_ACCESSIBLE_PROPERTY_MODAL,
                                       TRUE, -1);
        // The card takes the keyboard while it shows, so the hidden window behind it keeps none.
        set_focusable(true);
    }

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override {
        raisedSurface(*this, snapshot, Elevation::tray, LabelsCardLook::kRadius, [&] {
            GskRoundedRect shape;
            graphene_rect_t bounds;
            graphene_rect_init(&bounds, 0, 0, static_cast<float>(get_width()), static_cast<float>(get_height()));
            gsk_rounded_rect_init_from_rect(&shape, &bounds, static_cast<float>(LabelsCardLook::kRadius));
            gtk_snapshot_push_rounded_clip(snapshot->gobj(), &shape);
            if (Gtk::Widget* content = child()) snapshot_child(*content, snapshot);
            gtk_snapshot_pop(snapshot->gobj());
        });
    }
};

// A row with its padding, its highlight ground and its click, which highlights it. An item of the
// card's list, named by its first line, that takes the keyboard as the highlight reaches it: a
// screen reader reads what holds the keyboard, and the card's keys act on the highlight wherever
// the keyboard is.
class GmailLabelsCardView::RowSlot : public SingleChildWidget {
public:
    RowSlot(std::string labelID, std::unique_ptr<GmailLabelRow> row, std::function<void()> onClick)
        : Glib::ObjectBase("VelmoGmailLabelSlot"), labelID_(std::move(labelID)), row_(std::move(row)) {
        g_object_set(gobj(), "accessible-role", GTK_ACCESSIBLE_ROLE_LIST_ITEM, nullptr);
        gtk_accessible_update_state(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_STATE_SELECTED, FALSE, -1);
        // A stop only once the highlight brought the keyboard here.
        set_focusable(false);
        set_focus_on_click(false);
        redrawsWithKeyboardFocus(*this);
        row_->set_margin_start(kCardRowPaddingX);
        row_->set_margin_end(kCardRowPaddingX);
        row_->set_margin_top(kCardRowPaddingY);
        row_->set_margin_bottom(kCardRowPaddingY);
        setChild(row_.get());
        roundHitShape(*this, LabelsCardLook::kRowRadius);
        click_ = Gtk::GestureClick::create();
        click_->signal_released().connect([onClick = std::move(onClick)](int, double, double) { onClick(); });
        add_controller(click_);
    }
    ~RowSlot() override {
        remove_controller(click_);
        setChild(nullptr);
    }

    void setHighlighted(bool highlighted) {
        if (highlighted == highlighted_) return;
        highlighted_ = highlighted;
        gtk_accessible_update_state(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_STATE_SELECTED, highlighted ? TRUE : FALSE,
                                    -1);
        queue_draw();
    }
    // Only on a change: a screen reader speaks the focused row's every new name.
    void nameFromRow() {
        if (name_ == row_->look().accessibleLine) return;
        name_ = row_->look().accessibleLine;
        gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, name_.c_str(), -1);
    }
    // The card's router takes the arrow keys before the toolkit sees them, so the window is told to
    // show keyboard focus when a key moved the highlight here.
    void takeKeyboard(bool showsRing) {
        set_focusable(true);
        grab_focus();
        if (auto* window = dynamic_cast<Gtk::Window*>(get_root()); window && showsRing) window->set_focus_visible(true);
    }
    [[nodiscard]] const std::string& labelID() const noexcept { return labelID_; }
    [[nodiscard]] GmailLabelRow& row() noexcept { return *row_; }

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override {
        if (highlighted_) {
            GskRoundedRect shape;
            graphene_rect_t bounds;
            graphene_rect_init(&bounds, 0, 0, static_cast<float>(get_width()), static_cast<float>(get_height()));
            gsk_rounded_rect_init_from_rect(&shape, &bounds, static_cast<float>(LabelsCardLook::kRowRadius));
            const Gdk::RGBA ground = tokenColor(ColorToken::fillQuiet);
            gtk_snapshot_push_rounded_clip(snapshot->gobj(), &shape);
            gtk_snapshot_append_color(snapshot->gobj(), ground.gobj(), &bounds);
            gtk_snapshot_pop(snapshot->gobj());
        }
        snapshot_child(*row_, snapshot);
        focusRing(snapshot, get_width(), get_height(),
                  FocusRing{LabelsCardLook::kRowRadius, ringsKeyboardFocus(*this), true});
    }

private:
    std::string labelID_;
    std::unique_ptr<GmailLabelRow> row_;
    Glib::RefPtr<Gtk::GestureClick> click_;
    bool highlighted_ = false;
    std::string name_;
};

GmailLabelsCardView::GmailLabelsCardView(std::shared_ptr<GmailLabelsModel> labels, bool isInFirstRun,
                                         std::function<void()> onBack)
    : Glib::ObjectBase("VelmoGmailLabelsCardView"),
      labels_(std::move(labels)),
      isInFirstRun_(isInFirstRun),
      onBack_(std::move(onBack)),
      integers_(NumberFormatter::integer(Locale::current())) {
    auto* title = GTK_WIDGET(g_object_new(GTK_TYPE_LABEL, "accessible-role", GTK_ACCESSIBLE_ROLE_HEADING, nullptr));
    title_ = Gtk::manage(Glib::wrap(GTK_LABEL(title)));
    title_->set_text(std::string(LabelsCardLook::kTitle));
    labelsCardText(*title_, TextStyle::display, ColorToken::textPrimary);
    heading_.append(*title_);
    labelsCardText(explanation_, TextStyle::rowSubject, ColorToken::textSecondary);
    explanation_.set_text(std::string(LabelsCardLook::kExplanation));
    explanation_.set_wrap(true);
    explanation_.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    explanation_.set_natural_wrap_mode(Gtk::NaturalWrapMode::WORD);
    // The explanation's lines stand 4 apart beyond the font's own line height.
    addLineSpacing(explanation_, TextStyle::rowSubject, 4);
    heading_.append(explanation_);
    labelsCardText(email_, TextStyle::metadata, ColorToken::textTertiary);
    labelsCardOneLine(email_, Pango::EllipsizeMode::MIDDLE);
    heading_.append(email_);
    heading_.set_margin_start(kCardEdge);
    heading_.set_margin_end(kCardEdge);
    body_.append(heading_);

    g_object_set(rowsBox_.gobj(), "accessible-role", GTK_ACCESSIBLE_ROLE_LIST, nullptr);
    gtk_accessible_update_property(GTK_ACCESSIBLE(rowsBox_.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, "Labels", -1);
    rowsBox_.set_margin_start(kCardEdge - kCardRowsInset);
    rowsBox_.set_margin_end(kCardEdge - kCardRowsInset);
    body_.append(rowsBox_);

    labelsCardText(failure_, TextStyle::metadata, ColorToken::textSecondary);
    failure_.set_text(std::string(LabelsCardLook::kFailure));
    failure_.set_wrap(true);
    failure_.set_margin_start(kCardEdge);
    failure_.set_margin_end(kCardEdge);
    body_.append(failure_);
    body_.set_margin_top(kCardEdge);
    body_.set_margin_bottom(16);

    scroller_.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    nameScroller(scroller_, "Label list");
    scroller_.set_propagate_natural_height(true);
    scroller_.set_vexpand(true);
    scroller_.set_child(body_);
    column_.append(scroller_);

    quiet_ = std::make_unique<ControlButton>(
        ControlButtonRole::quiet,
        [this] {
            if (isInFirstRun_) {
                if (onBack_) withoutAnimation([&] { onBack_(); });
                return;
            }
            act([](GmailLabelsModel& model) { model.putOffReview(); });
        },
        std::string(LabelsCardLook::quietTitle(isInFirstRun_)), std::string(LabelsCardLook::kLaterKey));
    gtk_accessible_update_property(GTK_ACCESSIBLE(quiet_->gobj()), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                   std::string(LabelsCardLook::kLaterKeyHint).c_str(), -1);
    footer_.append(*quiet_);
    footerSpacer_.set_hexpand(true);
    footerSpacer_.set_size_request(8, -1);
    footer_.append(footerSpacer_);
    labelsCardText(keysHint_, TextStyle::metadata, ColorToken::textTertiary);
    labelsCardOneLine(keysHint_, Pango::EllipsizeMode::END);
    keysHint_.set_text(std::string(LabelsCardLook::kChooseHint));
    unheardInLabelsCard(keysHint_);
    footer_.append(keysHint_);
    primary_ = std::make_unique<ControlButton>(
        ControlButtonRole::primary,
        [this] {
            act([](GmailLabelsModel& model) {
                if (model.hasChosenLabels()) model.acceptReview();
                else model.skipReview();
            });
        },
        labels_->reviewConfirmTitle(), std::string(LabelsCardLook::kConfirmKey));
    gtk_accessible_update_property(GTK_ACCESSIBLE(primary_->gobj()), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                   std::string(LabelsCardLook::kConfirmKeyHint).c_str(), -1);
    footer_.append(*primary_);
    for (Gtk::Widget* part : {static_cast<Gtk::Widget*>(quiet_.get()), static_cast<Gtk::Widget*>(&keysHint_),
                              static_cast<Gtk::Widget*>(primary_.get())}) {
        part->set_valign(Gtk::Align::CENTER);
    }
    footer_.set_margin_start(kCardEdge);
    footer_.set_margin_end(kCardEdge);
    footer_.set_margin_bottom(kCardEdge);
    footer_.set_margin_top(8);
    column_.append(footer_);

    surface_ = std::make_unique<Surface>();
    surface_->setChild(&column_);
    surface_->set_parent(*this);

    const auto follow = [this] { refresh(); };
    subscriptions_.push_back(labels_->labels.subscribe(follow));
    subscriptions_.push_back(labels_->reviewAccountID.subscribe(follow));
    subscriptions_.push_back(labels_->reviewEmail.subscribe(follow));
    subscriptions_.push_back(labels_->edits.subscribe(follow));
    subscriptions_.push_back(labels_->failedToSave.subscribe(follow));
    subscriptions_.push_back(labels_->highlighted.subscribe([this] { highlightChanged(); }));
    refresh();
    shownHighlight_ = labels_->highlighted.get();

    // The card takes the keyboard as it shows, as each card of the first run does, unless it is
    // already inside: its keys are the router's, and a reader hears the card's title. After the
    // window's own focus move of the frame, which would take it from a card shown over a control
    // that had it.
    signal_map().connect([this] {
        keyboardTurn_.disconnect();
        keyboardTurn_ = Glib::signal_idle().connect([this] {
            if (get_mapped() && !holdsKeyboard(*surface_)) surface_->grab_focus();
            return false;
        });
    });
}

GmailLabelsCardView::~GmailLabelsCardView() {
    keyboardTurn_.disconnect();
    subscriptions_.clear();
    emptyLabelsCardBox(footer_);
    emptyLabelsCardBox(rowsBox_);
    slots_.clear();
    emptyLabelsCardBox(heading_);
    emptyLabelsCardBox(body_);
    scroller_.unset_child();
    emptyLabelsCardBox(column_);
    surface_->setChild(nullptr);
    surface_->unparent();
}

Gtk::Widget& GmailLabelsCardView::card() noexcept { return *surface_; }

std::vector<GmailLabelRow*> GmailLabelsCardView::rows() const {
    std::vector<GmailLabelRow*> rows;
    for (const auto& slot : slots_) rows.push_back(&slot->row());
    return rows;
}

void GmailLabelsCardView::act(const std::function<void(GmailLabelsModel&)>& change) {
    // The model may end the review, and with it this card: hold the model through the call.
    const std::shared_ptr<GmailLabelsModel> labels = labels_;
    withoutAnimation([&] { change(*labels); });
}

void GmailLabelsCardView::refresh() {
    content_ = GmailLabelsCardContent::make(*labels_, isInFirstRun_, integers_);
    email_.set_visible(content_.email.has_value());
    if (content_.email) email_.set_text(*content_.email);
    failure_.set_visible(content_.showsFailure);
    primary_->setTitle(content_.primaryTitle);

    bool sameRows = slots_.size() == content_.rows.size();
    for (std::size_t index = 0; sameRows && index < slots_.size(); ++index) {
        sameRows = slots_[index]->labelID() == content_.rows[index].labelID;
    }
    // New rows take the keyboard from a row that had it, which goes with its row.
    const bool rowHadKeyboard = !sameRows && holdsKeyboard(rowsBox_);
    if (!sameRows) {
        emptyLabelsCardBox(rowsBox_);
        slots_.clear();
        for (const GmailLabelsCardContent::Row& shown : content_.rows) {
            const std::string labelID = shown.labelID;
            auto row = std::make_unique<GmailLabelRow>(
                shown.look,
                [this, labelID](Stack stack) {
                    actOnRow([&](GmailLabelsModel& model) { model.chooseStack(stack, labelID); });
                },
                [this, labelID] { actOnRow([&](GmailLabelsModel& model) { model.toggleSpace(labelID); }); });
            auto slot = std::make_unique<RowSlot>(labelID, std::move(row), [this, labelID] {
                actOnRow([&](GmailLabelsModel& model) { model.highlight(labelID); });
            });
            rowsBox_.append(*slot);
            slots_.push_back(std::move(slot));
        }
    }
    for (std::size_t index = 0; index < slots_.size(); ++index) {
        const GmailLabelsCardContent::Row& shown = content_.rows[index];
        slots_[index]->setHighlighted(shown.isHighlighted);
        if (slots_[index]->row().look() != shown.look) slots_[index]->row().show(shown.look);
        slots_[index]->nameFromRow();
    }
    if (rowHadKeyboard) keyboardToHighlight(false);
    queue_resize();
}

void GmailLabelsCardView::actOnRow(const std::function<void(GmailLabelsModel&)>& change) {
    // A row's click keeps the review open, so the card outlives it.
    byPointer_ = true;
    act(change);
    byPointer_ = false;
}

bool GmailLabelsCardView::holdsKeyboard(Gtk::Widget& part) const {
    GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(gobj()));
    GtkWidget* focus = root ? gtk_root_get_focus(root) : nullptr;
    GtkWidget* widget = GTK_WIDGET(part.gobj());
    return focus != nullptr && (focus == widget || gtk_widget_is_ancestor(focus, widget));
}

void GmailLabelsCardView::keyboardToHighlight(bool showsRing) {
    if (!get_mapped()) return;
    const std::optional<std::string> highlight = labels_->highlighted.get();
    for (const auto& slot : slots_) {
        if (highlight && slot->labelID() == *highlight) slot->takeKeyboard(showsRing);
    }
}

void GmailLabelsCardView::highlightChanged() {
    refresh();
    const std::optional<std::string> now = labels_->highlighted.get();
    const bool moved = now && now != shownHighlight_;
    shownHighlight_ = now;
    if (!moved) return;
    scrollToHighlight();
    // The row reached holds the keyboard, so a screen reader says it; the ring shows for a key's move.
    keyboardToHighlight(!byPointer_);
}

void GmailLabelsCardView::scrollToHighlight() {
    const auto slot = std::find_if(slots_.begin(), slots_.end(), [&](const auto& each) {
        return shownHighlight_ && each->labelID() == *shownHighlight_;
    });
    if (slot == slots_.end()) return;
    graphene_rect_t bounds;
    if (!gtk_widget_compute_bounds(GTK_WIDGET((*slot)->gobj()), GTK_WIDGET(body_.gobj()), &bounds)) return;
    // The least scroll that shows the whole row, as a list's own keyboard does.
    const Glib::RefPtr<Gtk::Adjustment> scroll = scroller_.get_vadjustment();
    const double top = bounds.origin.y;
    const double bottom = top + bounds.size.height;
    const double shown = scroll->get_page_size();
    double value = scroll->get_value();
    if (top < value) value = top;
    else if (bottom > value + shown) value = bottom - shown;
    scroll->set_value(std::clamp(value, scroll->get_lower(), std::max(scroll->get_upper() - shown, 0.0)));
}

Gtk::SizeRequestMode GmailLabelsCardView::get_request_mode_vfunc() const {
    return Gtk::SizeRequestMode::CONSTANT_SIZE;
}

void GmailLabelsCardView::measure_vfunc(Gtk::Orientation, int, int& minimum, int& natural, int& minimumBaseline,
                                        int& naturalBaseline) const {
    // It takes whatever space its host gives it and fits the card inside.
    minimum = 0;
    natural = 0;
    minimumBaseline = -1;
    naturalBaseline = -1;
}

void GmailLabelsCardView::size_allocate_vfunc(int width, int height, int baseline) {
    (void)baseline;
    int minimumWidth = 0;
    int ignored = 0;
    surface_->measure(Gtk::Orientation::HORIZONTAL, -1, minimumWidth, ignored, ignored, ignored);
    const int cardWidth = std::max(static_cast<int>(LabelsCardLook::width(width)), minimumWidth);
    int minimumHeight = 0;
    int naturalHeight = 0;
    surface_->measure(Gtk::Orientation::VERTICAL, cardWidth, minimumHeight, naturalHeight, ignored, ignored);
    // The scroller spans the card, so its content wraps at the card's width.
    naturalHeight += propagatedHeightShortfall(scroller_, cardWidth);
    const int tallest = static_cast<int>(LabelsCardLook::maximumHeight(height));
    const int cardHeight = std::max(std::min(naturalHeight, tallest), minimumHeight);
    const int x = (width - cardWidth) / 2;
    const int y = static_cast<int>(LabelsCardLook::top(cardHeight, height));
    surface_->size_allocate(Gtk::Allocation(x, y, cardWidth, cardHeight), -1);
}

}  // namespace velmo
