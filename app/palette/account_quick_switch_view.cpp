/*
 * Builds a scrolling list of account rows with a line of key hints below it. The rows are created
 * once, in the constructor, in the order of the switcher's entries, so a row's index doubles as
 * the index given to choose() and the one compared with the highlight. Changes of the highlight
 * arrive through a subscription, which re-marks the rows and scrolls the marked one into view. The
 * host passes its height in through setHostHeight(), which fixes the list's height.
 */
#include "app/palette/account_quick_switch_view.hpp"

#include <gtk/gtk.h>
#include <gtkmm/adjustment.h>

#include <cmath>
#include <utility>

#include "app/design/subtle_scroller.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/gtk/wrapper_role.hpp"
#include "app/trays/tray_option_row.hpp"
#include "ui/palette/palette_geometry.hpp"
#include "ui/trays/account_keys.hpp"

namespace velmo {
namespace {

// Half of a row's 36 px height, so the ends are fully round.
constexpr double kQuickSwitchRowRadius = 18;

}  // namespace

AccountQuickSwitchView::AccountQuickSwitchView(std::shared_ptr<AccountQuickSwitch> switcher, double hostHeight,
                                               const Locale& locale)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 4),
      switcher_(std::move(switcher)),
      entries_(switcher_->entries.get()),
      numbers_(NumberFormatter::integer(locale)) {
    // The sunk reference belongs to this view and is released in the destructor. The list role is
    // given at creation, as the accessible role has to be settled early in a widget's life.
    rowsBox_ = GTK_WIDGET(g_object_ref_sink(g_object_new(GTK_TYPE_BOX, "orientation", GTK_ORIENTATION_VERTICAL,
                                                         "spacing", static_cast<int>(PaletteGeometry::kQuickSwitchGap),
                                                         "accessible-role", GTK_ACCESSIBLE_ROLE_LIST, nullptr)));
    // The row callbacks hold the switcher weakly, so they do not prolong its life; a click after
    // it is gone does nothing.
    std::weak_ptr<AccountQuickSwitch> weak = switcher_;
    for (std::size_t index = 0; index < entries_.size(); ++index) {
        const auto& entry = entries_[index];
        const int at = static_cast<int>(index);
        rows_.push_back(std::make_unique<TrayOptionRow>(
            InboxTrayOption{.id = entry.id,
                                   .title = entry.title,
                                   .detail = entry.detail,
                                   .count = entry.unreadCount,
                                   .isCurrent = entry.isCurrent},
            at == switcher_->highlight.get(), kQuickSwitchRowRadius, false,
            [weak, at] {
                if (const auto held = weak.lock()) withoutAnimation([&] { held->choose(at); });
            },
            nullptr, numbers_));
        gtk_box_append(GTK_BOX(rowsBox_), GTK_WIDGET(rows_.back()->gobj()));
    }
    gtk_scrolled_window_set_child(scroller_.gobj(), rowsBox_);
    nameScroller(scroller_, "Account list");
    // Without horizontal scrolling the scroller asks for the full width its rows need, and extra
    // rows scroll vertically.
    scroller_.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    useSubtleScroller(scroller_);
    gtk_accessible_update_property(GTK_ACCESSIBLE(rowsBox_), GTK_ACCESSIBLE_PROPERTY_LABEL, "Accounts", -1);
    append(scroller_);

    hints_.cap(AccountKeys::quickSwitch());
    hints_.words("Next");
    hints_.cap(AccountKeys::quickSwitchBack(), 8);
    hints_.words("Back");
    hints_.spacer(8);
    hints_.words("Let go to switch");
    hints_.cap("Esc", 8);
    append(hints_);

    // Must run before the view is mapped: scrollToHighlight() falls back on listHeight_.
    setHostHeight(hostHeight);
    subscriptions_.push_back(switcher_->highlight.subscribe([this] { highlightChanged(); }));
    // The highlighted account is in view when the list first shows.
    signal_map().connect([this] { scrollToHighlight(); });
}

// The row wrappers are owned by rows_ and the box by the reference taken in the constructor. The
// rows therefore leave the box first, then the box leaves the scroller, and the last step gives up
// the view's own reference. The subscription ends before all this, so highlightChanged() cannot
// meet a half-emptied list.
AccountQuickSwitchView::~AccountQuickSwitchView() {
    subscriptions_.clear();
    for (auto& row : rows_) gtk_box_remove(GTK_BOX(rowsBox_), GTK_WIDGET(row->gobj()));
    gtk_scrolled_window_set_child(scroller_.gobj(), nullptr);
    g_object_unref(rowsBox_);
}

// The list height follows from the number of entries and the host: three entries ask for 116 in a
// host 600 high, while twenty get 400 at 500 and 120 at 200. The width of -1 leaves the horizontal
// request unset.
void AccountQuickSwitchView::setHostHeight(double height) {
    listHeight_ = PaletteGeometry::quickSwitchListHeight(entries_.size(), height);
    scroller_.set_size_request(-1, static_cast<int>(std::lround(listHeight_)));
}

std::vector<std::string> AccountQuickSwitchView::hintTexts() const { return hints_.texts(); }

void AccountQuickSwitchView::highlightChanged() {
    const int highlight = switcher_->highlight.get();
    for (std::size_t index = 0; index < rows_.size(); ++index) {
        // Sets the mark on the matching row and clears it on the others, so the previous index
        // need not be remembered.
        rows_[index]->setHighlighted(static_cast<int>(index) == highlight);
    }
    scrollToHighlight();
}

void AccountQuickSwitchView::scrollToHighlight() {
    const int highlight = switcher_->highlight.get();
    // An index outside the entries has no row to reveal, so the scroll position stays as it is.
    if (highlight < 0 || highlight >= static_cast<int>(entries_.size())) return;
    // Rows are 36 high with 4 between: the entry's place follows from its index.
    const double step = PaletteGeometry::kQuickSwitchEntryHeight;
    const double top = step * highlight;
    const auto adjustment = scroller_.get_vadjustment();
    // The page size is 0 until the scroller has been allocated, which can be the case on the first
    // map; the requested height stands in for it.
    const double viewHeight = adjustment->get_page_size() > 0 ? adjustment->get_page_size() : listHeight_;
    // The row's own height is the step less the gap, 40 - 4 = 36. For index 18 the row covers 720
    // to 756, so in a 400 px view it is fully visible at offsets from 356 to 720. The adjustment
    // clamps the value to its own range.
    adjustment->set_value(
        PaletteGeometry::revealing(top, step - PaletteGeometry::kQuickSwitchGap, adjustment->get_value(), viewHeight));
}

}  // namespace velmo
