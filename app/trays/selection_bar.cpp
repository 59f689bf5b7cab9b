/*
 * Lays out and draws a capsule holding a count, a separator and a row of command buttons, all
 * taken from an observed look. Each new look goes through apply(), which rebuilds the buttons only
 * if their commands, keys or triggers changed, then refreshes texts and states and asks for a new
 * layout. Allocation chooses the wide or narrow row and stores the positions that drawing uses
 * afterwards, so snapshots rely on the latest allocation.
 */
#include "app/trays/selection_bar.hpp"

#include <gtk/gtk.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/design/raised_surface.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/token_colors.hpp"
#include "app/trays/keyed_bar_button.hpp"
#include "app/trays/tray_triggers.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/layout.hpp"
#include "ui/design/spacing.hpp"
#include "ui/design/text_style.hpp"

namespace velmo {
namespace {

constexpr double kSelectionBarInset = Spacing::s1;       // on every edge of the capsule
constexpr double kSelectionCountPadding = Spacing::s3;   // each side of the count
constexpr double kSelectionSeparatorHeight = 18;
constexpr double kSelectionSeparatorTrailing = Spacing::s1;

// The accessible role belongs to the widget class, not to an instance, so it is set as the class
// is initialised.
void selectionBarClassInit(void* klass, void*) {
    gtk_widget_class_set_accessible_role(GTK_WIDGET_CLASS(klass), GTK_ACCESSIBLE_ROLE_GROUP);
}

// A size of -1 asks for the width with no limit on the height.
int selectionBarNaturalWidth(const Gtk::Widget& widget) {
    int minimum = 0;
    int natural = 0;
    int ignored = 0;
    widget.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
    return natural;
}

int selectionBarNaturalHeight(const Gtk::Widget& widget, int width) {
    int minimum = 0;
    int natural = 0;
    int ignored = 0;
    widget.measure(Gtk::Orientation::VERTICAL, width, minimum, natural, ignored, ignored);
    return natural;
}

}  // namespace

SelectionBar::SelectionBar(const Derived<SelectionBarLook>& look)
    : Glib::ObjectBase("VelmoSelectionBar"), Glib::ExtraClassInit(selectionBarClassInit) {
    for (Gtk::Label* count : {&number_, &suffix_}) {
        applyTextStyle(*count, TextStyle::metadata, true);
        count->add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
        count->set_single_line_mode(true);
    }
    // The number speaks for the whole count in either row, so the word is hidden from assistive
    // technologies. Showing or hiding a widget hears it again, so the word is never hidden or
    // shown: the narrow row just does not draw it.
    gtk_accessible_update_state(GTK_ACCESSIBLE(suffix_.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
    number_.set_parent(*this);
    suffix_.set_parent(*this);
    set_halign(Gtk::Align::CENTER);
    set_valign(Gtk::Align::CENTER);
    // Stored before makeButtons(), which reads `look_`. The apply() that follows then finds the
    // same buttons and only fills in texts, states and labels.
    look_ = look.get();
    makeButtons();
    apply(look_);
    // Told only while the look lives, so reading it then is safe.
    subscription_ = look.subscribe([this, &look] { apply(look.get()); });
}

SelectionBar::~SelectionBar() {
    // Cancelled first, so that no change of the look reaches a bar whose children are being taken
    // apart. The children are members or owned by members, so they must leave the widget before
    // they are destroyed.
    subscription_.cancel();
    number_.unparent();
    suffix_.unparent();
    for (auto& button : buttons_) button->button().unparent();
}

void SelectionBar::makeButtons() {
    // Old buttons are unparented before the vector destroys them. New ones are parented in the
    // order of the look, which is also the order they are drawn in.
    for (auto& button : buttons_) button->button().unparent();
    buttons_.clear();
    for (const auto& shown : look_.buttons) {
        // Each button names the window's action of its command, which its key runs too.
        auto button = std::make_unique<KeyedBarButton>(shown.title, shown.key, nullptr);
        button->button().button().set_action_name(CommandTable::detailedActionName(shown.command));
        if (shown.trigger) addTrayTrigger(button->button(), shown.trigger);
        button->button().set_parent(*this);
        buttons_.push_back(std::move(button));
    }
}

void SelectionBar::apply(const SelectionBarLook& look) {
    // Titles, spoken labels and the enabled state are left out of the comparison, since they can
    // change on a live button; keeping the widget avoids disturbing a press or hover. The
    // four-iterator form also tells lists of different length apart, so after this step `buttons_`
    // and `look_.buttons` have the same size and can share an index.
    const bool sameButtons = std::equal(look.buttons.begin(), look.buttons.end(), look_.buttons.begin(),
                                        look_.buttons.end(), [](const auto& a, const auto& b) {
                                            return a.command == b.command && a.key == b.key && a.trigger == b.trigger;
                                        });
    look_ = look;
    if (!sameButtons) makeButtons();
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->setTitle(look_.buttons[i].title);
        // Must follow setTitle(), which writes the plain title as the accessible label whenever
        // the title changes.
        gtk_accessible_update_property(GTK_ACCESSIBLE(buttons_[i]->button().button().gobj()),
                                       GTK_ACCESSIBLE_PROPERTY_LABEL, look_.buttons[i].spoken.c_str(), -1);
        buttons_[i]->button().set_sensitive(look_.buttons[i].isEnabled);
    }
    // The wide count is the narrow one and its word.
    const std::string number = look_.narrowCount.value_or("");
    const std::string wide = look_.wideCount.value_or("");
    number_.set_text(number);
    // The suffix is what the wide count has beyond the length of the narrow one: "3" and "3
    // selected" leave " selected". The min keeps substr() in range when the wide count is shorter
    // or missing, and the suffix is then empty.
    suffix_.set_text(wide.substr(std::min(number.size(), wide.size())));
    number_.set_visible(showsCount());
    gtk_accessible_update_property(GTK_ACCESSIBLE(number_.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   look_.countLabel.c_str(), -1);
    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   look_.accessibleLabel.c_str(), -1);
    queue_resize();
}

// Follows the row chosen by the last allocation, so after a change of look it may name the old row
// until the bar is laid out again.
std::string SelectionBar::shownCount() const {
    if (!showsCount()) return "";
    return wide_ ? *look_.wideCount : *look_.narrowCount;
}

// One device pixel in logical units: 1 at scale 1, 0.5 at scale 2.
double SelectionBar::hairline() const { return 1.0 / std::max(1, get_scale_factor()); }

// Must add up the same parts that size_allocate_vfunc() steps over, or the buttons would not end
// at the capsule's inset. Widths are summed as doubles for the sake of the hairline and rounded up
// once, so 240.5 becomes 241 and nothing is cut off.
int SelectionBar::rowWidth(bool wide) const {
    double width = 2 * kSelectionBarInset;
    for (const auto& button : buttons_) width += selectionBarNaturalWidth(button->button());
    if (showsCount()) {
        width += 2 * kSelectionCountPadding + selectionBarNaturalWidth(number_) +
                 (wide ? selectionBarNaturalWidth(suffix_) : 0) + hairline() + kSelectionSeparatorTrailing;
    }
    return static_cast<int>(std::ceil(width));
}

Gtk::SizeRequestMode SelectionBar::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

void SelectionBar::measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural, int& minimumBaseline,
                                 int& naturalBaseline) const {
    minimumBaseline = naturalBaseline = -1;
    if (orientation == Gtk::Orientation::VERTICAL) {
        minimum = natural = static_cast<int>(Layout::floatingBarHeight);
        return;
    }
    // The narrow row shows however narrow the place, as the last resort.
    minimum = 0;
    natural = rowWidth(true);
}

void SelectionBar::size_allocate_vfunc(int width, int height, int) {
    // The wide row needs its full width: if it takes 320, a width of 320 shows it and 319 gives
    // the narrow row.
    wide_ = width >= rowWidth(true);
    capsuleWidth_ = rowWidth(wide_);
    // Goes negative when even the narrow row is wider than the place, so the capsule then
    // overhangs both sides about equally.
    capsuleX_ = std::floor((width - capsuleWidth_) / 2);
    double x = capsuleX_ + kSelectionBarInset;
    // Places a child at `x`, centred in height, and moves `x` on by its width. Only the position
    // is rounded, so fractions from the hairline do not add up from child to child.
    const auto place = [&](Gtk::Widget& child, int childWidth) {
        const int childHeight = selectionBarNaturalHeight(child, childWidth);
        const Gtk::Allocation at(static_cast<int>(std::round(x)), (height - childHeight) / 2, childWidth, childHeight);
        child.size_allocate(at, -1);
        x += childWidth;
    };
    if (showsCount()) {
        x += kSelectionCountPadding;
        place(number_, selectionBarNaturalWidth(number_));
    }
    // The word keeps an allocation in either row, drawn only in the wide one.
    const double wordAt = x;
    place(suffix_, selectionBarNaturalWidth(suffix_));
    // Takes back the step over the word when it is not drawn, so the separator or the first button
    // starts where the word would have.
    if (!wide_ || !showsCount()) x = wordAt;
    if (showsCount()) {
        x += kSelectionCountPadding;
        separatorX_ = x;
        x += hairline() + kSelectionSeparatorTrailing;
    }
    for (auto& button : buttons_) place(button->button(), selectionBarNaturalWidth(button->button()));
}

void SelectionBar::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    GtkSnapshot* raw = snapshot->gobj();
    gtk_snapshot_save(raw);
    const graphene_point_t capsule{static_cast<float>(capsuleX_), 0};
    // The surface is drawn from its own origin, so the capsule's offset is applied by moving the
    // snapshot. It is restored before the rest, as the separator and the children are placed in
    // the widget's coordinates.
    gtk_snapshot_translate(raw, &capsule);
    const RaisedSurfaceLook look{.elevation = Elevation::tray,
                                 .radius = Layout::floatingBarHeight / 2,
                                 .appearance = currentAppearance(),
                                 .scaleFactor = get_scale_factor()};
    raisedSurface(*this, snapshot, capsuleWidth_, get_height(), look, [] {});
    gtk_snapshot_restore(raw);
    if (showsCount()) {
        const Gdk::RGBA color = tokenColor(ColorToken::separator, look.appearance);
        graphene_rect_t line;
        // Centres the line in the height: a bar 40 high has it from 11 to 29.
        graphene_rect_init(&line, static_cast<float>(separatorX_),
                           static_cast<float>((get_height() - kSelectionSeparatorHeight) / 2),
                           static_cast<float>(hairline()), static_cast<float>(kSelectionSeparatorHeight));
        gtk_snapshot_append_color(raw, color.gobj(), &line);
    }
    for (Gtk::Widget* child = get_first_child(); child != nullptr; child = child->get_next_sibling()) {
        // The word stays a visible widget with an allocation, so leaving it out here is what hides
        // it in the narrow row or without a count.
        if (child == &suffix_ && !(wide_ && showsCount())) continue;
        snapshot_child(*child, snapshot);
    }
}

}  // namespace velmo
