#include "app/todos/todo_row_view.hpp"

#include <gtk/gtk.h>

#include <utility>

#include "app/design/control_state_reader.hpp"
#include "app/design/focus_ring_drawing.hpp"
#include "app/design/morph_icon_view.hpp"
#include "app/design/round_hit_shape.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/symbol_view.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/token_colors.hpp"
#include "app/design/unread_mark.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/todos/todo_context_menu.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/spacing.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/todos/todo_list_model.hpp"
#include "ui/values/count_phrase.hpp"

namespace velmo {
namespace {

constexpr int kTodoRowLeadingOutside = 16;
constexpr int kTodoRowTrailingOutside = 8;
constexpr int kTodoRowPadding = 16;
constexpr int kTodoRowSpacing = 12;
constexpr int kTodoLineSpacing = 8;
constexpr int kTodoCheckSide = 28;
constexpr double kTodoCheckIcon = 16;
constexpr int kTodoChipPadding = 8;
constexpr int kTodoGroupLeading = 32;

void paintTodoText(Gtk::Widget& widget, ColorToken token) {
    for (const ColorToken other : {ColorToken::textPrimary, ColorToken::textSecondary, ColorToken::textTertiary,
                                   ColorToken::danger}) {
        widget.remove_css_class(GtkTokenSheet::foregroundClass(other));
    }
    widget.add_css_class(GtkTokenSheet::foregroundClass(token));
}

void todoOneLine(Gtk::Label& label, bool truncates) {
    label.set_single_line_mode(true);
    label.set_xalign(0);
    if (truncates) {
        label.set_ellipsize(Pango::EllipsizeMode::END);
    } else {
        label.set_ellipsize(Pango::EllipsizeMode::NONE);
    }
}

// The row's outer insets and its ground's fixed height: 16 points from the list's leading edge, 8
// from its trailing one.
void placeTodoRow(Gtk::Box& row, Gtk::Widget& frame, Gtk::Box& content, int height) {
    row.set_margin_start(kTodoRowLeadingOutside);
    row.set_margin_end(kTodoRowTrailingOutside);
    content.set_margin_start(kTodoRowPadding);
    content.set_margin_end(kTodoRowPadding);
    frame.set_size_request(-1, height);
    frame.set_hexpand(true);
    // Only the rounded ground takes the pointer.
    roundHitShape(frame, TodoRowLook::kRadius);
    row.append(frame);
}

void setTodoRole(Gtk::Widget& widget, GtkAccessibleRole role) {
    g_object_set(widget.gobj(), "accessible-role", role, nullptr);
}

}  // namespace

TodoRowFrame::TodoRowFrame() : RowGroundFrame(TodoRowLook::kRadius) {}

void TodoRowFrame::setShowsFocusRing(bool shows) {
    if (shows == showsFocusRing_) return;
    showsFocusRing_ = shows;
    queue_draw();
}

void TodoRowFrame::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    RowGroundFrame::snapshot_vfunc(snapshot);
    focusRing(snapshot, get_width(), get_height(), FocusRing{TodoRowLook::kRadius, showsFocusRing_, true});
}

SpaceChipLabel::SpaceChipLabel(const std::string& name) : Glib::ObjectBase("VelmoSpaceChipLabel") {
    applyTextStyle(label_, TextStyle::metadata);
    paintTodoText(label_, ColorToken::textSecondary);
    todoOneLine(label_, true);
    label_.set_text(name);
    label_.set_parent(*this);
}

SpaceChipLabel::~SpaceChipLabel() { label_.unparent(); }

void SpaceChipLabel::setName(const std::string& name) {
    if (label_.get_text().raw() != name) label_.set_text(name);
}

Gtk::SizeRequestMode SpaceChipLabel::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

void SpaceChipLabel::measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural, int& minimumBaseline,
                                   int& naturalBaseline) const {
    int labelMinimum = 0;
    int labelNatural = 0;
    int baselineMinimum = -1;
    int baselineNatural = -1;
    label_.measure(orientation, -1, labelMinimum, labelNatural, baselineMinimum, baselineNatural);
    minimumBaseline = -1;
    naturalBaseline = -1;
    if (orientation == Gtk::Orientation::HORIZONTAL) {
        // The chip keeps its ideal width, capped: the row never stretches or squeezes it.
        natural = std::min(labelNatural + 2 * kTodoChipPadding, kMaximumWidth);
        minimum = natural;
        return;
    }
    minimum = natural = kHeight;
    if (baselineNatural >= 0) {
        // The chip's text sits on the title's baseline, centred in the chip.
        minimumBaseline = naturalBaseline = (kHeight - labelNatural) / 2 + baselineNatural;
    }
}

void SpaceChipLabel::size_allocate_vfunc(int width, int height, int) {
    int labelMinimum = 0;
    int labelNatural = 0;
    int ignored = -1;
    label_.measure(Gtk::Orientation::VERTICAL, -1, labelMinimum, labelNatural, ignored, ignored);
    const int labelHeight = std::min(labelNatural, height);
    Gtk::Allocation inside(kTodoChipPadding, (height - labelHeight) / 2, std::max(0, width - 2 * kTodoChipPadding), labelHeight);
    label_.size_allocate(inside, -1);
}

void SpaceChipLabel::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    const graphene_rect_t bounds{{0, 0}, {static_cast<float>(get_width()), static_cast<float>(get_height())}};
    GskRoundedRect shape;
    gsk_rounded_rect_init_from_rect(&shape, &bounds, static_cast<float>(Radius::chip));
    const GdkRGBA fill = *tokenColor(ColorToken::surfaceSunken).gobj();
    gtk_snapshot_push_rounded_clip(snapshot->gobj(), &shape);
    gtk_snapshot_append_color(snapshot->gobj(), &fill, &bounds);
    gtk_snapshot_pop(snapshot->gobj());
    snapshot_child(label_, snapshot);
}

TodoRowView::TodoRowView(std::weak_ptr<InboxModel> inbox, TodoContextMenu* menu)
    : Glib::ObjectBase("VelmoTodoRowView"),
      Gtk::Box(Gtk::Orientation::HORIZONTAL, 0),
      inbox_(std::move(inbox)),
      menu_(menu),
      content_(Gtk::Orientation::HORIZONTAL, kTodoRowSpacing),
      column_(Gtk::Orientation::VERTICAL, 0),
      titleLine_(Gtk::Orientation::HORIZONTAL, kTodoLineSpacing),
      chipBox_(Gtk::Orientation::HORIZONTAL, kTodoLineSpacing) {
    setTodoRole(*this, GTK_ACCESSIBLE_ROLE_BUTTON);
    gtk_accessible_update_state(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_STATE_SELECTED, FALSE, -1);

    checkIcon_ = std::make_unique<SymbolView>(Icon::todo, kTodoCheckIcon, false);
    paintTodoText(*checkIcon_, ColorToken::textSecondary);
    checkIcon_->set_size_request(kTodoCheckSide, kTodoCheckSide);
    check_ = std::make_unique<StyledButton>(BareButtonStyle{std::nullopt, PressSize::small, 0}, *checkIcon_);
    check_->set_valign(Gtk::Align::CENTER);
    check_->button().set_focusable(false);
    check_->button().set_focus_on_click(false);
    check_->signalClicked().connect([this] { toggleDone(); });
    content_.append(*check_);

    // Centred on the line: a guide at the capitals' middle would fall outside the small dot.
    dot_ = std::make_unique<UnreadMark>(true);
    dot_->set_valign(Gtk::Align::CENTER);
    titleLine_.append(*dot_);
    todoOneLine(title_, true);
    title_.set_valign(Gtk::Align::BASELINE);
    titleLine_.append(title_);
    chipBox_.set_valign(Gtk::Align::BASELINE);
    titleLine_.append(chipBox_);
    applyTextStyle(more_, TextStyle::metadata, true);
    paintTodoText(more_, ColorToken::textTertiary);
    more_.set_valign(Gtk::Align::BASELINE);
    titleLine_.append(more_);
    spacer_.set_hexpand(true);
    spacer_.set_size_request(kTodoLineSpacing, -1);
    titleLine_.append(spacer_);
    applyTextStyle(steps_, TextStyle::metadata, true);
    paintTodoText(steps_, ColorToken::textTertiary);
    todoOneLine(steps_, false);
    steps_.set_valign(Gtk::Align::BASELINE);
    titleLine_.append(steps_);
    todoOneLine(status_, false);
    status_.set_valign(Gtk::Align::BASELINE);
    titleLine_.append(status_);
    column_.append(titleLine_);

    applyTextStyle(source_, TextStyle::metadata);
    todoOneLine(source_, true);
    column_.append(source_);
    column_.set_hexpand(true);
    column_.set_valign(Gtk::Align::CENTER);
    content_.append(column_);
    content_.set_valign(Gtk::Align::FILL);
    frame_.setChild(&content_);
    placeTodoRow(*this, frame_, content_, static_cast<int>(TodoRowLook::kHeightWithoutSource));
    // The row speaks as one: its parts say nothing of their own besides the check.
    for (Gtk::Widget* part : std::initializer_list<Gtk::Widget*>{&title_, &more_, &steps_, &status_, &source_}) {
        gtk_accessible_update_state(GTK_ACCESSIBLE(part->gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
    }

    hover_ = std::make_unique<HoverReader>(frame_, [this](bool, const std::optional<Animation>&) { apply(); });
    primary_ = Gtk::GestureClick::create();
    primary_->set_button(GDK_BUTTON_PRIMARY);
    primary_->signal_pressed().connect([this](int presses, double, double) {
        // Single clicks only: a double click is two of them, the second ignored.
        if (presses == 1) click();
    });
    frame_.add_controller(primary_);
    secondary_ = Gtk::GestureClick::create();
    secondary_->set_button(GDK_BUTTON_SECONDARY);
    secondary_->signal_pressed().connect([this](int, double x, double y) {
        if (openMenu(x, y)) secondary_->set_state(Gtk::EventSequenceState::CLAIMED);
    });
    frame_.add_controller(secondary_);
}

TodoRowView::~TodoRowView() {
    hover_.reset();
    frame_.setChild(nullptr);
}

Gtk::Button& TodoRowView::check() noexcept { return check_->button(); }

void TodoRowView::show(const TodoEntry& entry, const TodoRowPresentation& presentation, bool isSelected,
                       bool showsFocusRing, bool isFailed) {
    entry_ = entry;
    presentation_ = presentation;
    isSelected_ = isSelected;
    modelShowsRing_ = showsFocusRing;
    isFailed_ = isFailed;
    apply();
}

bool TodoRowView::showsUnreadDot() const { return dot_->get_visible(); }

void TodoRowView::apply() {
    look_ = TodoRowLook::of(presentation_, isFailed_, isSelected_, hover_ && hover_->isHovered(), modelShowsRing_,
                            TodoKeys::shared());
    if (shown_ == look_) return;
    const std::optional<TodoRowLook> before = std::exchange(shown_, look_);
    // A rebound row mostly keeps its parts: only what changed is set again, since each change of a
    // style class or text restyles or measures the label anew.
    const bool fresh = !before;
    frame_.setGround(look_.ground);
    frame_.setShowsFocusRing(look_.showsFocusRing);
    if (fresh || before->height != look_.height) frame_.set_size_request(-1, static_cast<int>(look_.height));

    if (fresh || before->isCheckFilled != look_.isCheckFilled) checkIcon_->setSymbol(Icon::todo, look_.isCheckFilled);
    if (fresh || before->checkTooltip != look_.checkTooltip) check_->button().set_tooltip_text(look_.checkTooltip);
    if (fresh || before->checkLabel != look_.checkLabel) {
        gtk_accessible_update_property(GTK_ACCESSIBLE(check_->button().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                       look_.checkLabel.c_str(), -1);
    }

    dot_->set_visible(look_.showsUnreadDot);
    if (fresh || before->titleStyle != look_.titleStyle) applyTextStyle(title_, look_.titleStyle);
    if (fresh || before->titleColor != look_.titleColor) paintTodoText(title_, look_.titleColor);
    if (fresh || before->title != look_.title) {
        title_.set_text(look_.title);
        title_.set_tooltip_text(look_.title);
    }

    if (fresh || before->chips != look_.chips) {
        while (chips_.size() > look_.chips.size()) {
            chipBox_.remove(*chips_.back());
            chips_.pop_back();
        }
        for (std::size_t index = 0; index < look_.chips.size(); ++index) {
            if (index < chips_.size()) {
                chips_[index]->setName(look_.chips[index]);
            } else {
                chipBox_.append(*chips_.emplace_back(std::make_unique<SpaceChipLabel>(look_.chips[index])));
            }
        }
        chipBox_.set_visible(!chips_.empty());
    }
    if (fresh || before->moreSpaces != look_.moreSpaces) {
        more_.set_visible(look_.moreSpaces.has_value());
        more_.set_text(look_.moreSpaces.value_or(""));
    }
    if (fresh || before->steps != look_.steps) {
        steps_.set_visible(look_.steps.has_value());
        steps_.set_text(look_.steps.value_or(""));
    }
    if (fresh || before->status != look_.status) {
        status_.set_visible(look_.status.has_value());
        if (look_.status) {
            const bool digits = look_.status->monospacedDigits;
            if (fresh || !before->status || before->status->monospacedDigits != digits) {
                applyTextStyle(status_, TextStyle::metadata, digits);
            }
            if (fresh || !before->status || before->status->color != look_.status->color) {
                paintTodoText(status_, look_.status->color);
            }
            status_.set_text(look_.status->text);
        }
    }
    if (fresh || before->source != look_.source) {
        source_.set_visible(look_.source.has_value());
        source_.set_text(look_.source.value_or(""));
    }
    if (fresh || before->sourceColor != look_.sourceColor) paintTodoText(source_, look_.sourceColor);

    if (fresh || before->accessibilityLabel != look_.accessibilityLabel) {
        gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                       look_.accessibilityLabel.c_str(), -1);
    }
    if (fresh || (before->ground == RowGround::selected) != isSelected_) {
        gtk_accessible_update_state(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_STATE_SELECTED, isSelected_ ? TRUE : FALSE,
                                    -1);
    }
}

void TodoRowView::click() {
    const auto inbox = inbox_.lock();
    if (!inbox) return;
    const std::string id = entry_.todo.id;
    withoutAnimation([&] { inbox->selectTodoRow(id, true); });
}

void TodoRowView::toggleDone() {
    const auto inbox = inbox_.lock();
    if (const auto list = inbox ? inbox->todos.get() : nullptr) list->toggleDone(entry_.todo.id);
}

bool TodoRowView::openMenu(std::optional<double> x, std::optional<double> y) {
    if (!menu_) return false;
    std::optional<Point> at;
    if (x && y) at = Point{*x, *y};
    return menu_->open(entry_, frame_, at);
}

TodoFoldRow::TodoFoldRow(std::function<void()> toggle)
    : Glib::ObjectBase("VelmoTodoFoldRow"),
      Gtk::Box(Gtk::Orientation::HORIZONTAL, 0),
      toggle_(std::move(toggle)),
      content_(Gtk::Orientation::HORIZONTAL, kTodoLineSpacing) {
    setTodoRole(*this, GTK_ACCESSIBLE_ROLE_BUTTON);
    chevron_ = std::make_unique<MorphIconView>(
        MorphIcon{.glyph = MorphGlyph::chevronRight, .size = TodoFoldLook::kChevronSize, .morphs = true});
    paintTodoText(*chevron_, ColorToken::textTertiary);
    chevron_->set_valign(Gtk::Align::CENTER);
    content_.append(*chevron_);
    applyTextStyle(text_, TextStyle::metadata, true);
    paintTodoText(text_, ColorToken::textSecondary);
    todoOneLine(text_, false);
    text_.set_hexpand(true);
    text_.set_valign(Gtk::Align::CENTER);
    gtk_accessible_update_state(GTK_ACCESSIBLE(text_.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
    content_.append(text_);
    frame_.setChild(&content_);
    placeTodoRow(*this, frame_, content_, static_cast<int>(TodoFoldLook::kHeight));
    hover_ = std::make_unique<HoverReader>(frame_, [this](bool, const std::optional<Animation>&) { apply(); });
    click_ = Gtk::GestureClick::create();
    click_->set_button(GDK_BUTTON_PRIMARY);
    click_->signal_pressed().connect([this](int presses, double, double) {
        if (presses == 1) click();
    });
    frame_.add_controller(click_);
}

TodoFoldRow::~TodoFoldRow() {
    hover_.reset();
    frame_.setChild(nullptr);
}

void TodoFoldRow::show(std::int64_t count, bool isOpen, bool isSelected, bool showsFocusRing, const Locale& locale) {
    count_ = count;
    isOpen_ = isOpen;
    isSelected_ = isSelected;
    modelShowsRing_ = showsFocusRing;
    locale_ = locale;
    apply();
}

void TodoFoldRow::apply() {
    if (!locale_) return;
    look_ = TodoFoldLook::of(count_, isOpen_, isSelected_, hover_ && hover_->isHovered(), modelShowsRing_, *locale_);
    if (shown_ == look_) return;
    shown_ = look_;
    frame_.setGround(look_.ground);
    frame_.setShowsFocusRing(look_.showsFocusRing);
    chevron_->setGlyph(look_.chevron);
    text_.set_text(look_.text);
    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   look_.accessibilityLabel.c_str(), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                   look_.accessibilityValue.c_str(), -1);
    // GTK 4.8 has no free accessible value: the fold tells shown or folded as its expanded state.
    gtk_accessible_update_state(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_STATE_EXPANDED, isOpen_ ? TRUE : FALSE,
                                GTK_ACCESSIBLE_STATE_SELECTED, isSelected_ ? TRUE : FALSE, -1);
}

void TodoFoldRow::click() {
    if (toggle_) toggle_();
}

TodoGroupHeader::TodoGroupHeader() : Gtk::Box(Gtk::Orientation::HORIZONTAL, kTodoLineSpacing) {
    setTodoRole(*this, GTK_ACCESSIBLE_ROLE_HEADING);
    for (Gtk::Label* label : {&title_, &count_}) {
        applyTextStyle(*label, TextStyle::metadata, label == &count_);
        paintTodoText(*label, ColorToken::textTertiary);
        label->set_valign(Gtk::Align::END);
        gtk_accessible_update_state(GTK_ACCESSIBLE(label->gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
        append(*label);
    }
    set_margin_start(kTodoGroupLeading);
    set_size_request(-1, kHeight);
    set_valign(Gtk::Align::END);
}

void TodoGroupHeader::show(const TodoRow::Header& header, const Locale& locale) {
    const std::string title(TodoLists::title(header.group));
    const std::string count = wholeNumber(header.count, locale);
    title_.set_text(title);
    count_.set_text(count);
    const std::string spoken = title + " " + count;
    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, spoken.c_str(), -1);
}

}  // namespace velmo
