/*
 * Draws and wires the rows of a to-do list: the to-do itself, the fold of the done ones and the
 * group headings. Each row's show() takes fresh values from its caller. The to-do and fold rows
 * store them, and apply() turns them and the pointer's hover into a look, compares it with the one
 * last shown and touches the widgets just when the two differ. A to-do row paints its ground and
 * texts itself around one real child, the check button, while the fold and the headings are built
 * from ordinary boxes and labels. Clicks go back out through the inbox model, the context menu or
 * the fold's callback.
 */
#include "app/todos/todo_row_view.hpp"

#include <gtk/gtk.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include <gtkmm/tooltip.h>
#include <pango/pango.h>

#include "app/design/control_state_reader.hpp"
#include "app/design/focus_ring_drawing.hpp"
#include "app/design/list_wrapper_name.hpp"
#include "app/design/morph_icon_view.hpp"
#include "app/design/round_hit_shape.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/symbol_view.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/token_colors.hpp"
#include "app/design/unread_mark.hpp"
#include "app/gtk/context_menu.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/gtk/ring_focus.hpp"
#include "app/threadlist/row_drawing.hpp"
#include "app/todos/todo_context_menu.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/spacing.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/threadlist/thread_row_picture.hpp"
#include "ui/todos/todo_list_model.hpp"
#include "ui/wording/count_phrase.hpp"

namespace velmo {
namespace {

constexpr int kTodoRowLeadingOutside = 16;
constexpr int kTodoRowTrailingOutside = 8;
constexpr int kTodoRowPadding = 16;
constexpr int kTodoRowSpacing = 12;
constexpr int kTodoLineSpacing = 8;
constexpr int kTodoCheckSide = 28;
constexpr double kTodoCheckIcon = 16;
// Equal to a row's outer inset plus its padding, 16 + 16, so a heading starts above the check of
// the rows under it.
constexpr int kTodoGroupLeading = 32;

// The colour is a CSS class, so the earlier one has to go before the new one is added, or both
// would apply. The loop knows four tokens: a widget painted with one outside this list would keep
// that class at the next repaint.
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

// GTK does not let a role change once the widget's accessible context is realised, so the
// constructors set it, before the row is on screen.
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

// The ring is drawn after the base class has drawn its ground and child, so it lies over them.
void TodoRowFrame::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    RowGroundFrame::snapshot_vfunc(snapshot);
    focusRing(snapshot, get_width(), get_height(), FocusRing{TodoRowLook::kRadius, showsFocusRing_, true});
}

// With 8 points of padding on both sides, a name 40.3 wide gives 41 + 16 = 57. One 130 wide would
// give 146 and is held to 112, which leaves its text 96. drawText() reserves room with this same
// function, so measuring and drawing agree.
double SpaceChipLabel::width(double nameWidth) noexcept {
    // The chip keeps its ideal width, capped: the row never stretches or squeezes it.
    return std::min(std::ceil(nameWidth) + 2 * kPadding, kMaximumWidth);
}

void SpaceChipLabel::draw(cairo_t* cr, RowDrawing& drawing, const std::string& name, double x, double baseline,
                          double centerY, Appearance appearance) {
    const double chipWidth = width(drawing.measure(name, RowFont::meta));
    // The radius is held to half the chip's width and height, so the corner arcs cannot overlap on
    // a very narrow chip.
    const double radius = std::min({static_cast<double>(Radius::chip), chipWidth / 2, kHeight / 2});
    const double top = centerY - kHeight / 2;
    // A new sub-path keeps cairo from joining the first arc to a point left by earlier drawing.
    // The arcs then run clockwise from the top right corner, and cairo adds the straight sides
    // between them.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + chipWidth - radius, top + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + chipWidth - radius, top + kHeight - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, top + kHeight - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, top + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    drawing.setSource(cr, ColorToken::surfaceSunken, appearance);
    cairo_fill(cr);
    // The chip's text sits on the title's baseline.
    const RowRun run(name, RowFont::meta, ColorToken::textSecondary);
    // The room is the chip's width without its padding, so a name in a capped chip is shortened to
    // 96 points.
    drawing.drawLine(cr, drawing.fit(run, chipWidth - 2 * kPadding, 0, appearance), x + kPadding, baseline);
}

namespace {

// A typeset line's height and baseline from its top, in points.
struct TodoLineMetrics {
    double height = 0;
    double baseline = 0;
};

// An empty line measures zero, so it adds nothing to the sums made from it. Pango counts in units
// of 1/1024 point: a logical height of 20480 comes out as 20.
TodoLineMetrics todoLineMetrics(const RowLine& line) {
    if (!line) return {};
    PangoRectangle logical{};
    // The logical rectangle is asked for, not the ink one, so the height follows the font and not
    // the letters that happen to be in the text.
    pango_layout_get_extents(line.layout.get(), nullptr, &logical);
    return {static_cast<double>(logical.height) / PANGO_SCALE,
            static_cast<double>(pango_layout_get_baseline(line.layout.get())) / PANGO_SCALE};
}

// Any style but the unread one falls back to the plain subject font.
RowFont todoTitleFont(const TextStyle& style) {
    return style == TextStyle::rowSubjectUnread ? RowFont::unreadSubject : RowFont::subject;
}

}  // namespace

// The menu is a plain pointer that the row does not own: it may be null, but otherwise has to
// outlive the row. The row has no look of its own until the first show() or hover change reaches
// apply().
TodoRowView::TodoRowView(std::weak_ptr<InboxModel> inbox, TodoContextMenu* menu)
    : Glib::ObjectBase("VelmoTodoRowView"), inbox_(std::move(inbox)), menu_(menu) {
    setTodoRole(*this, GTK_ACCESSIBLE_ROLE_BUTTON);
    gtk_accessible_update_state(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_STATE_SELECTED, FALSE, -1);

    checkIcon_ = std::make_unique<SymbolView>(Icon::todo, kTodoCheckIcon, false);
    paintTodoText(*checkIcon_, ColorToken::textSecondary);
    // The check's button is named for what it does; the mark it draws says nothing more.
    gtk_accessible_update_state(GTK_ACCESSIBLE(checkIcon_->gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
    checkIcon_->set_size_request(kTodoCheckSide, kTodoCheckSide);
    // The button is given the icon by reference. checkIcon_ is declared before check_, so it is
    // destroyed after the button that shows it.
    check_ = std::make_unique<StyledButton>(BareButtonStyle{std::nullopt, PressSize::small, 0}, *checkIcon_);
    // The check never takes the keyboard, so toggling a to-do leaves the focus where it was.
    check_->button().set_focusable(false);
    check_->button().set_focus_on_click(false);
    check_->signalClicked().connect([this] { toggleDone(); });
    // A bare Gtk::Widget does not manage children. This one has to be placed in
    // size_allocate_vfunc, drawn in snapshot_vfunc and unparented in the destructor.
    check_->set_parent(*this);

    // 16 points from the list's leading edge, 8 from its trailing one; only the rounded ground
    // takes the pointer.
    set_margin_start(kTodoRowLeadingOutside);
    set_margin_end(kTodoRowTrailingOutside);
    set_hexpand(true);
    roundHitShape(*this, TodoRowLook::kRadius);

    // The title's tooltip names it whole, as it may be shortened.
    set_has_tooltip(true);
    signal_query_tooltip().connect(
        [this](int x, int y, bool keyboard, const Glib::RefPtr<Gtk::Tooltip>& tooltip) {
            // The text is painted, not a label, so the title's place comes from the rectangle
            // drawText() left behind, in the row's own coordinates. Returning false means no
            // tooltip, as for a tooltip asked for by keyboard, which has no pointer position to
            // test.
            if (keyboard || !titleRect_ || look_.title.empty()) return false;
            const Rect& rect = *titleRect_;
            if (x < rect.origin.x || x > rect.origin.x + rect.size.width || y < rect.origin.y ||
                y > rect.origin.y + rect.size.height) {
                return false;
            }
            tooltip->set_text(look_.title);
            return true;
        },
        false);

    appearanceRedraw_ = std::make_unique<AppearanceRedraw>(GTK_WIDGET(gobj()));
    // The reader's callback holds a bare `this`, which is why the destructor drops the reader
    // first.
    hover_ = std::make_unique<HoverReader>(*this, [this](bool, const std::optional<Animation>&) { apply(); });
    primary_ = Gtk::GestureClick::create();
    primary_->set_button(GDK_BUTTON_PRIMARY);
    primary_->signal_pressed().connect([this](int presses, double, double) {
        // Single clicks only: a double click is two of them, the second ignored. The clicked row
        // holds the keyboard, for the Menu key, as the ring does.
        if (presses == 1) {
            grab_focus();
            click();
        }
    });
    add_controller(primary_);
    secondary_ = Gtk::GestureClick::create();
    secondary_->set_button(GDK_BUTTON_SECONDARY);
    secondary_->signal_pressed().connect([this](int, double x, double y) {
        // The press is claimed just when a menu did open. Otherwise it stays free for other
        // gestures.
        if (openMenu(x, y)) secondary_->set_state(Gtk::EventSequenceState::CLAIMED);
    });
    add_controller(secondary_);
    // The row the ring is on holds the keyboard (followRing in apply), where the Menu key and
    // Shift+F10 open its menu as the secondary button does.
    set_focusable(true);
    // A key press has no position, so the menu is opened without a point.
    openContextMenuOnKeys(*this, [this] { return openMenu(std::nullopt, std::nullopt); });
    // The list moves rows between its wrappers, each named as the row it holds.
    signal_map().connect([this] { nameListWrapper(*this, &look_.accessibilityLabel); });
}

// The hover reader goes first, so that it cannot call apply() on a row being taken down. The check
// has to leave its parent before the row is finalised, as GTK requires of children set with
// set_parent.
TodoRowView::~TodoRowView() {
    hover_.reset();
    check_->unparent();
}

Gtk::Button& TodoRowView::check() noexcept { return check_->button(); }

// The entry is stored even when the look turns out unchanged and apply() returns early. Clicks,
// the check and the menu read entry_, so a reused row acts on its new to-do though nothing is
// redrawn.
void TodoRowView::show(const TodoEntry& entry, const TodoRowPresentation& presentation, bool isSelected,
                       bool showsFocusRing, bool isFailed) {
    entry_ = entry;
    presentation_ = presentation;
    isSelected_ = isSelected;
    modelShowsRing_ = showsFocusRing;
    isFailed_ = isFailed;
    apply();
}

void TodoRowView::apply() {
    // hover_ is tested first because it is null while the constructor makes the reader and once
    // the destructor has reset it.
    look_ = TodoRowLook::of(presentation_, isFailed_, isSelected_, hover_ && hover_->isHovered(), modelShowsRing_,
                            TodoKeys::shared());
    // shown_ is empty before the first pass, and an empty optional equals no look, so the first
    // pass goes through even for a default look.
    if (shown_ == look_) return;
    const std::optional<TodoRowLook> before = std::exchange(shown_, look_);
    // A rebound row mostly keeps its parts: only what changed is set again.
    const bool fresh = !before;
    // measure_vfunc reports look_.height, so a new height needs a new layout and not just a
    // redraw.
    if (fresh || before->height != look_.height) queue_resize();
    if (fresh || before->isCheckFilled != look_.isCheckFilled) checkIcon_->setSymbol(Icon::todo, look_.isCheckFilled);
    if (fresh || before->checkTooltip != look_.checkTooltip) check_->button().set_tooltip_text(look_.checkTooltip);
    if (fresh || before->checkLabel != look_.checkLabel) {
        gtk_accessible_update_property(GTK_ACCESSIBLE(check_->button().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                       look_.checkLabel.c_str(), -1);
    }
    if (fresh || before->accessibilityLabel != look_.accessibilityLabel) {
        gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                       look_.accessibilityLabel.c_str(), -1);
        // The map handler names the wrapper when the row appears. A row rebound while it stays
        // mapped gets no such signal, so the wrapper is named again here.
        nameListWrapper(*this, &look_.accessibilityLabel);
    }
    // Whether the row was selected before is read from the ground last shown, and the state is
    // sent again only when that differs from isSelected_.
    if (fresh || (before->ground == RowGround::selected) != isSelected_) {
        gtk_accessible_update_state(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_STATE_SELECTED, isSelected_ ? TRUE : FALSE,
                                    -1);
    }
    // snapshot_vfunc sets this again once the new look has been painted.
    drewText_ = false;
    queue_draw();
    // The keyboard's ring arriving on the row brings GTK's focus with it, for assistive technologies.
    if (look_.showsFocusRing && (fresh || !before->showsFocusRing)) focusWithRing(*this);
}

// Neither size depends on the other, so GTK need not ask for a height for each width.
Gtk::SizeRequestMode TodoRowView::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

// The width asked for is 2 × 16 + 28 + 12 = 72 points: the paddings, the check and the gap after
// it, with nothing for the text. A baseline of -1 tells GTK there is none.
void TodoRowView::measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural, int& minimumBaseline,
                                int& naturalBaseline) const {
    minimumBaseline = -1;
    naturalBaseline = -1;
    if (orientation == Gtk::Orientation::HORIZONTAL) {
        // The text takes what the list gives: it is shortened to the row, never the row to it.
        minimum = natural = 2 * kTodoRowPadding + kTodoCheckSide + kTodoRowSpacing;
        return;
    }
    minimum = natural = static_cast<int>(look_.height);
}

// GTK expects a child to be measured before it is allocated, so both directions are measured here.
// The check gets its natural width and, at most, the row's height, centred: 28 high in a row of
// 40, it starts at 6.
void TodoRowView::size_allocate_vfunc(int, int height, int) {
    int checkMinimum = 0;
    int checkNatural = 0;
    int ignored = -1;
    check_->measure(Gtk::Orientation::VERTICAL, -1, checkMinimum, checkNatural, ignored, ignored);
    int checkWidthMinimum = 0;
    int checkWidth = 0;
    check_->measure(Gtk::Orientation::HORIZONTAL, -1, checkWidthMinimum, checkWidth, ignored, ignored);
    const int checkHeight = std::min(checkNatural, height);
    check_->size_allocate(Gtk::Allocation(kTodoRowPadding, (height - checkHeight) / 2, checkWidth, checkHeight), -1);
}

void TodoRowView::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    const double width = get_width();
    const double height = get_height();
    if (width <= 0 || height <= 0) return;
    const Appearance appearance = currentAppearance();
    // The order is the stacking: ground, texts, check, then the ring over all of them.
    drawRowGround(snapshot, width, height, look_.ground, TodoRowLook::kRadius, appearance.isDark, get_scale_factor());
    graphene_rect_t bounds;
    graphene_rect_init(&bounds, 0, 0, static_cast<float>(width), static_cast<float>(height));
    // The caller owns this cairo context. Destroying it ends the drawing into the snapshot's node,
    // so it is done before the check is added.
    cairo_t* cr = gtk_snapshot_append_cairo(snapshot->gobj(), &bounds);
    drawText(cr, appearance);
    cairo_destroy(cr);
    drewText_ = true;
    snapshot_child(*check_, snapshot);
    focusRing(snapshot, width, height, FocusRing{TodoRowLook::kRadius, look_.showsFocusRing, true});
}

// The trailing texts are placed first, from the right edge inwards, then the widths of the chips
// are summed, and the title gets what remains. It also records titleRect_ for the tooltip, so that
// is as recent as the last drawing.
void TodoRowView::drawText(cairo_t* cr, Appearance appearance) {
    RowDrawing& drawing = RowDrawing::shared();
    drawing.prepare(cr);
    const double scale = get_scale_factor();
    const double width = get_width();
    const double height = get_height();
    // The text starts at 16 + 28 + 12 = 56. In a row 400 wide it ends at 384.
    const double start = kTodoRowPadding + kTodoCheckSide + kTodoRowSpacing;
    const double end = width - kTodoRowPadding;

    const RowRun titleRun(look_.title, todoTitleFont(look_.titleStyle), look_.titleColor);
    const RowLine title = drawing.line(titleRun, appearance);
    // A lone space is set just for the meta font's height and baseline, so the line's height does
    // not depend on which chips, steps or status the row has.
    const RowLine metaSample = drawing.line(RowRun(" ", RowFont::meta, ColorToken::textTertiary), appearance);
    std::optional<RowLine> status;
    if (look_.status) {
        status = drawing.line(RowRun(look_.status->text, look_.status->monospacedDigits ? RowFont::metaDigits : RowFont::meta,
                                     look_.status->color),
                              appearance);
    }
    std::optional<RowLine> steps;
    if (look_.steps) steps = drawing.line(RowRun(*look_.steps, RowFont::metaDigits, ColorToken::textTertiary), appearance);

    // The title line's items share one baseline; the line naming the mail sits under it, and the
    // two stand centred in the row.
    const TodoLineMetrics titleMetrics = todoLineMetrics(title);
    const TodoLineMetrics metaMetrics = todoLineMetrics(metaSample);
    // The greatest ascent and the greatest descent are taken separately. With a title 20 high and
    // its baseline at 15, and meta text 16 high with its baseline at 12, the line is 15 + max(5,
    // 4) = 20. A source line makes the block 36, so in a row of 52 the top is 8, the baseline 23
    // and the centre 18.
    const double ascent = std::max(titleMetrics.baseline, metaMetrics.baseline);
    const double lineHeight = ascent + std::max(titleMetrics.height - titleMetrics.baseline,
                                                metaMetrics.height - metaMetrics.baseline);
    const double block = lineHeight + (look_.source ? metaMetrics.height : 0);
    const double top = (height - block) / 2;
    const double baseline = roundToPixel(top + ascent, scale);
    const double center = top + lineHeight / 2;

    // The due text at the trailing edge, the steps before it.
    double trailing = end;
    // The first test asks whether there is a status, the second whether its line was in fact
    // typeset.
    if (status && *status) {
        trailing -= status->width;
        drawing.drawLineWhole(cr, *status, trailing, baseline);
    }
    if (steps && *steps) {
        // The gap is needed only when a status already stands to the right. With the end at 384, a
        // status 50 wide starts at 334, and steps 24 wide then start at 334 - 8 - 24 = 302.
        if (trailing < end) trailing -= kTodoLineSpacing;
        trailing -= steps->width;
        drawing.drawLineWhole(cr, *steps, trailing, baseline);
    }

    double x = start;
    if (look_.showsUnreadDot) {
        cairo_new_path(cr);
        cairo_arc(cr, x + UnreadMark::size / 2, center, UnreadMark::size / 2, 0, 2 * M_PI);
        drawing.setSource(cr, ColorToken::accent, appearance);
        cairo_fill(cr);
        x += UnreadMark::size + kTodoLineSpacing;
    }
    // What follows the title keeps its width; the title is shortened to the room left, which
    // keeps at least a gap before the trailing texts.
    double marks = 0;
    for (const std::string& chip : look_.chips) {
        marks += kTodoLineSpacing + SpaceChipLabel::width(drawing.measure(chip, RowFont::meta));
    }
    std::optional<RowLine> more;
    if (look_.moreSpaces) {
        more = drawing.line(RowRun(*look_.moreSpaces, RowFont::metaDigits, ColorToken::textTertiary), appearance);
        marks += kTodoLineSpacing + more->width;
    }
    // The gap is 24 points before trailing texts and 16 without them. With trailing at 302, one
    // chip of 57 plus its spacing of 8, and the title at 56, the title has 302 - 24 - 65 - 56 =
    // 157 points.
    const double gap = trailing < end ? 3 * kTodoLineSpacing : 2 * kTodoLineSpacing;
    const double titleRoom = trailing - gap - marks - x;
    // With no room left the title is dropped and the chips start where it would have been. The
    // rectangle is then cleared, so no tooltip answers for a title that is not there.
    const RowLine shownTitle = titleRoom > 0 ? drawing.fit(titleRun, title, titleRoom, 0, appearance) : RowLine{};
    if (shownTitle) {
        drawing.drawLine(cr, shownTitle, x, baseline);
        titleRect_ = Rect{{x, top}, {shownTitle.width, lineHeight}};
        x += shownTitle.width;
    } else {
        titleRect_.reset();
    }
    // These steps repeat the spacing and widths summed into `marks`. If one changes without the
    // other, the chips run into the trailing texts or leave a hole.
    for (const std::string& chip : look_.chips) {
        x += kTodoLineSpacing;
        SpaceChipLabel::draw(cr, drawing, chip, x, baseline, center, appearance);
        x += SpaceChipLabel::width(drawing.measure(chip, RowFont::meta));
    }
    if (more && *more) drawing.drawLineWhole(cr, *more, x + kTodoLineSpacing, baseline);

    // The second line has the full width from start to end, as the status and steps stand on the
    // line above. Its baseline is rounded to a pixel on its own: in the example above, 8 + 20 + 12
    // = 40.
    if (look_.source && end > start) {
        const RowRun sourceRun(*look_.source, RowFont::meta, look_.sourceColor);
        const double sourceBaseline = roundToPixel(top + lineHeight + metaMetrics.baseline, scale);
        drawing.drawLine(cr, drawing.fit(sourceRun, end - start, 0, appearance), start, sourceBaseline);
    }
}

void TodoRowView::click() {
    const auto inbox = inbox_.lock();
    if (!inbox) return;
    // The id is copied, so it stays valid even if the selection leads to this row being rebound
    // and entry_ replaced. The locked pointer keeps the inbox alive for the call.
    const std::string id = entry_.todo.id;
    withoutAnimation([&] { inbox->selectTodoRow(id, true); });
}

// Does nothing when the inbox is gone or has no to-do list. The check is not redrawn here: its new
// state arrives with a later show().
void TodoRowView::toggleDone() {
    const auto inbox = inbox_.lock();
    if (const auto list = inbox ? inbox->todos.get() : nullptr) list->toggleDone(entry_.todo.id);
}

// A point is passed on only when both coordinates are given. The result says whether a menu
// opened, which decides if the secondary press is claimed.
bool TodoRowView::openMenu(std::optional<double> x, std::optional<double> y) {
    if (!menu_) return false;
    std::optional<Point> at;
    if (x && y) at = Point{*x, *y};
    return menu_->open(entry_, *this, at);
}

// The row itself is only the outer box with the margins. The frame inside it carries the ground,
// the ring, the hover and the click, so they share one rounded area.
TodoFoldRow::TodoFoldRow(std::function<void()> toggle)
    : Glib::ObjectBase("VelmoTodoFoldRow"),
      Gtk::Box(Gtk::Orientation::HORIZONTAL, 0),
      toggle_(std::move(toggle)),
      content_(Gtk::Orientation::HORIZONTAL, kTodoLineSpacing) {
    signal_map().connect([this] { nameListWrapper(*this, &look_.accessibilityLabel); });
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
    // The row speaks the whole text as its own label, so the inner label is hidden from assistive
    // technologies to keep it from being read twice.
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

// content_ is declared after frame_ and so is destroyed before it. Taking it out of the frame
// first leaves the frame without a child that no longer exists.
TodoFoldRow::~TodoFoldRow() {
    hover_.reset();
    frame_.setChild(nullptr);
}

// The locale is kept with the other values because a hover change runs apply() again later, with
// no caller to supply it.
void TodoFoldRow::show(std::int64_t count, bool isOpen, bool isSelected, bool showsFocusRing, const Locale& locale) {
    count_ = count;
    isOpen_ = isOpen;
    isSelected_ = isSelected;
    modelShowsRing_ = showsFocusRing;
    locale_ = locale;
    apply();
}

void TodoFoldRow::apply() {
    // The pointer can reach the row before the first show(), when there is no locale yet to word
    // the count with.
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
    nameListWrapper(*this, &look_.accessibilityLabel);
    // GTK 4.8 has no free accessible value: the fold tells shown or folded as its expanded state.
    gtk_accessible_update_state(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_STATE_EXPANDED, isOpen_ ? TRUE : FALSE,
                                GTK_ACCESSIBLE_STATE_SELECTED, isSelected_ ? TRUE : FALSE, -1);
}

// An empty callback is allowed and makes the click do nothing.
void TodoFoldRow::click() {
    if (toggle_) toggle_();
}

// Both labels are set up alike and appended in the loop's order, title before count. They are
// hidden from assistive technologies, since the heading speaks them as one text.
TodoGroupHeader::TodoGroupHeader() : Gtk::Box(Gtk::Orientation::HORIZONTAL, kTodoLineSpacing) {
    signal_map().connect([this] { nameListWrapper(*this, &spoken_); });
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
    // Given more than its 32 points, the heading stays at the bottom of the space, close to the
    // rows it names.
    set_valign(Gtk::Align::END);
}

void TodoGroupHeader::show(const TodoRow::Header& header, const Locale& locale) {
    const std::string title(TodoLists::title(header.group));
    const std::string count = wholeNumber(header.count, locale);
    title_.set_text(title);
    count_.set_text(count);
    // The two labels are joined for speech: the title "Today" with a count of 3 is spoken as
    // "Today 3". The text is kept as a member because the map handler names the wrapper from it
    // again later.
    spoken_ = title + " " + count;
    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, spoken_.c_str(), -1);
    nameListWrapper(*this, &spoken_);
}

}  // namespace velmo
