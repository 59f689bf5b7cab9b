#include "app/trays/stack_header.hpp"

#include <gtk/gtk.h>
#include <giomm/menu.h>
#include <gtkmm/eventcontrollermotion.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/popovermenu.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/design/focus_ring_drawing.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/list_wrapper_name.hpp"
#include "app/design/morph_icon_view.hpp"
#include "app/design/stack_dot.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/sync_progress_views.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/token_colors.hpp"
#include "app/trays/rolling_text.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/layout.hpp"
#include "ui/design/spacing.hpp"
#include "ui/design/text_style.hpp"

namespace velmo {
namespace {

constexpr const char* kHeaderToggleAction = "header.toggle";
constexpr const char* kHeaderArchiveAllAction = "header.archive-all";

StackHeader* stackHeaderOf(GtkWidget* widget) {
    return dynamic_cast<StackHeader*>(Glib::ObjectBase::_get_current_wrapper(G_OBJECT(widget)));
}

void stackHeaderClassInit(void* klass, void*) {
    auto* widgetClass = GTK_WIDGET_CLASS(klass);
    gtk_widget_class_set_accessible_role(widgetClass, GTK_ACCESSIBLE_ROLE_HEADING);
    gtk_widget_class_install_action(widgetClass, kHeaderToggleAction, nullptr, [](GtkWidget* widget, const char*, GVariant*) {
        if (auto* header = stackHeaderOf(widget)) header->activateToggle();
    });
    gtk_widget_class_install_action(widgetClass, kHeaderArchiveAllAction, nullptr,
                                    [](GtkWidget* widget, const char*, GVariant*) {
                                        if (auto* header = stackHeaderOf(widget)) header->activateArchiveAll();
                                    });
}

void headerPartUnheard(Gtk::Widget& widget) {
    gtk_accessible_update_state(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
}

struct HeaderChildSize {
    int width = 0;
    int height = 0;
    int baseline = -1;
};

HeaderChildSize headerChildSize(const Gtk::Widget& widget) {
    HeaderChildSize size;
    int minimum = 0;
    int ignored = 0;
    widget.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, size.width, ignored, ignored);
    int minimumBaseline = -1;
    widget.measure(Gtk::Orientation::VERTICAL, -1, minimum, size.height, minimumBaseline, size.baseline);
    return size;
}

void placeHeaderChild(Gtk::Widget& widget, double x, double y, double width, double height, int baseline = -1) {
    const bool room = width >= 1;
    widget.set_child_visible(room);
    if (!room) return;
    widget.size_allocate(Gtk::Allocation(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)),
                                         static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height))),
                         baseline);
}

// Sets a tooltip only when it changes: the toolkit asks the display where the pointer is whenever a
// tooltip is set, and a header is filled again at every change of the list.
void setStackHeaderTooltip(Gtk::Widget& widget, const std::string& text) {
    if (widget.get_tooltip_text().raw() != text) widget.set_tooltip_text(text);
}

}  // namespace

StackHeader::StackHeader(Inputs inputs, const Locale& locale, bool reduceMotion)
    : Glib::ObjectBase("VelmoStackHeader"),
      Glib::ExtraClassInit(stackHeaderClassInit),
      inputs_(std::move(inputs)),
      numbers_(NumberFormatter::integer(locale)),
      reduceMotion_(reduceMotion),
      count_(std::make_unique<RollingText>("")),
      archiveLabel_(Gtk::Orientation::HORIZONTAL, static_cast<int>(Spacing::s2)),
      archiveTitle_("Archive all"),
      archiveKey_(std::make_unique<KeyHint>("A", KeyHint::Style::chip)),
      enterHint_(std::make_unique<KeyHint>("Enter", KeyHint::Style::chip)),
      status_(std::make_unique<SyncStatusText>("")) {
    // Hosted in the thread list's rows, it names the list's wrapper wherever it is shown.
    signal_map().connect([this] { nameListWrapper(*this, &look_.accessibleLabel); });
    add_css_class(GtkTokenSheet::backgroundClass(ColorToken::surfaceBase));
    applyTextStyle(title_, TextStyle::display);
    title_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));
    title_.set_single_line_mode(true);
    title_.set_ellipsize(Pango::EllipsizeMode::END);
    title_.set_xalign(0);
    for (Gtk::Label* label : {&count_->shownLabel(), &count_->leavingLabel()}) {
        applyTextStyle(*label, TextStyle::metadata, true);
        label->add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
    }
    count_->set_overflow(Gtk::Overflow::HIDDEN);
    applyTextStyle(filters_, TextStyle::metadata);
    filters_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textTertiary));
    filters_.set_single_line_mode(true);
    filters_.set_ellipsize(Pango::EllipsizeMode::END);
    filters_.set_xalign(0);

    archiveLabel_.set_valign(Gtk::Align::CENTER);
    archiveLabel_.append(archiveTitle_);
    archiveLabel_.append(*archiveKey_);
    archive_ = std::make_unique<StyledButton>(BarButtonStyle{}, archiveLabel_);
    // The row offers the action to the keyboard and assistive technologies; the button is for the
    // pointer alone.
    archive_->button().set_focusable(false);
    archive_->signalClicked().connect([this] { activateArchiveAll(); });

    for (Gtk::Widget* child : std::initializer_list<Gtk::Widget*>{&title_, count_.get(), &filters_, archive_.get(),
                                                                  enterHint_.get(), status_.get()}) {
        child->set_parent(*this);
        headerPartUnheard(*child);
    }

    auto motion = Gtk::EventControllerMotion::create();
    motion->signal_enter().connect([this](double, double) { setPointerOver(true); });
    motion->signal_leave().connect([this] { setPointerOver(false); });
    add_controller(motion);
    auto click = Gtk::GestureClick::create();
    click->set_button(GDK_BUTTON_PRIMARY);
    click->signal_released().connect([this, raw = click.get()](int, double, double) {
        if (isOwnSurface(*raw)) activateToggle();
    });
    add_controller(click);
    auto menuClick = Gtk::GestureClick::create();
    menuClick->set_button(GDK_BUTTON_SECONDARY);
    menuClick->signal_pressed().connect([this, raw = menuClick.get()](int, double x, double y) {
        if (isOwnSurface(*raw)) openContextMenu(x, y);
    });
    add_controller(menuClick);

    apply(std::nullopt);
}

StackHeader::~StackHeader() {
    if (menu_) menu_->unparent();
    for (Gtk::Widget* child = get_first_child(); child != nullptr;) {
        Gtk::Widget* next = child->get_next_sibling();
        child->unparent();
        child = next;
    }
}

bool StackHeader::isOwnSurface(Gtk::EventController& controller) {
    // Presses inside the context menu reach the row too (the menu is its child), but on the
    // menu's own surface: they choose in the menu and must not fold the section.
    GdkEvent* event = gtk_event_controller_get_current_event(controller.gobj());
    GtkNative* native = gtk_widget_get_native(gobj());
    return event == nullptr || native == nullptr || gdk_event_get_surface(event) == gtk_native_get_surface(native);
}

void StackHeader::update(Inputs inputs) {
    // The host refreshes every header at each selection move: the same row shown again takes the
    // new callbacks and lays out and draws nothing.
    const bool sameRow = inputs.header == inputs_.header && inputs.isSelected == inputs_.isSelected &&
                         inputs.showsFocusRing == inputs_.showsFocusRing &&
                         static_cast<bool>(inputs.toggle) == static_cast<bool>(inputs_.toggle) &&
                         static_cast<bool>(inputs.archiveAll) == static_cast<bool>(inputs_.archiveAll);
    if (sameRow) {
        inputs_ = std::move(inputs);
        return;
    }
    const CountIdentity shown = CountIdentity::of(inputs_.header);
    const auto shownCount = inputs_.header.count;
    inputs_ = std::move(inputs);
    apply(StackHeaderLook::countAnimation(shown, shownCount, CountIdentity::of(inputs_.header), inputs_.header.count,
                                          reduceMotion_));
}

void StackHeader::setPointerOver(bool over) {
    if (over == isPointerOver_) return;
    isPointerOver_ = over;
    // The pointer only shows the archive button, in the place it keeps, so no new layout is asked:
    // GTK tells a header in a list that the pointer came in while the list lays out its rows (one
    // moved out of view under the still pointer), and a layout asked then was lost to the list,
    // which drew the header's row unallocated.
    look_ = currentLook();
    showArchiveAll();
}

StackHeaderLook StackHeader::currentLook() const {
    return StackHeaderLook::of(inputs_.header, inputs_.isSelected, inputs_.showsFocusRing,
                               static_cast<bool>(inputs_.archiveAll), isPointerOver_);
}

void StackHeader::showArchiveAll() {
    archive_->set_opacity(look_.showsArchiveAll ? 1 : 0);
    archive_->set_can_target(look_.showsArchiveAll);
}

void StackHeader::activateToggle() {
    if (inputs_.header.isCollapsible && inputs_.toggle) inputs_.toggle();
}

void StackHeader::activateArchiveAll() {
    if (look_.offersArchiveAllAction && inputs_.archiveAll) inputs_.archiveAll();
}

void StackHeader::apply(const std::optional<Animation>& countRoll) {
    const auto& header = inputs_.header;
    look_ = currentLook();

    if (!look_.dot) {
        if (dot_) dot_->unparent();
        dot_.reset();
    } else if (!dot_ || dot_->color() != *look_.dot) {
        if (dot_) dot_->unparent();
        dot_ = std::make_unique<StackDot>(*look_.dot);
        gtk_widget_insert_after(GTK_WIDGET(dot_->gobj()), GTK_WIDGET(gobj()), nullptr);
    }

    title_.set_text(header.title);
    setStackHeaderTooltip(title_, header.title);
    count_->setText(numbers_.string(static_cast<std::int64_t>(header.count)), countRoll);
    filters_.set_visible(header.filterSummary.has_value());
    filters_.set_text(header.filterSummary.value_or(""));
    setStackHeaderTooltip(filters_, header.filterSummary.value_or(""));

    // The button keeps its place whenever the host can archive; it only shows and takes clicks
    // when offered, without an animation of its own.
    archive_->set_visible(look_.hasArchiveAll);
    showArchiveAll();
    archiveKey_->set_visible(look_.showsArchiveAllKey);
    enterHint_->set_visible(look_.showsEnterHint);

    if (!look_.showsChevron) {
        if (chevron_) chevron_->unparent();
        chevron_.reset();
    } else {
        // Another section's chevron is a new icon, never a morph from the old one.
        const bool sameSection = chevron_ && shownSection_ == header.id;
        if (!sameSection) {
            if (chevron_) chevron_->unparent();
            chevron_ = std::make_unique<MorphIconView>(MorphIcon{.glyph = look_.chevron,
                                                                 .size = StackHeaderLook::chevronSize,
                                                                 .lineWidth = Stroke::glyph,
                                                                 .morphs = false});
            chevron_->add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textTertiary));
            chevron_->set_can_target(false);
            headerPartUnheard(*chevron_);
            chevron_->insert_before(*this, *status_);
        } else {
            chevron_->setMorphs(header.turnsFold);
            chevron_->setGlyph(look_.chevron);
        }
    }
    shownSection_ = header.id;

    status_->set_visible(header.status.has_value());
    status_->setLine(header.status.value_or(""));

    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, look_.accessibleLabel.c_str(),
                                   -1);
    // Its fold is a state too, which a screen reader says as it does an expander's.
    if (header.isCollapsible) {
        gtk_accessible_update_state(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_STATE_EXPANDED, !header.isCollapsed, -1);
    } else {
        gtk_accessible_reset_state(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_STATE_EXPANDED);
    }
    nameListWrapper(*this, &look_.accessibleLabel);
    gtk_widget_action_set_enabled(gobj(), kHeaderToggleAction, header.isCollapsible && inputs_.toggle);
    gtk_widget_action_set_enabled(gobj(), kHeaderArchiveAllAction, look_.offersArchiveAllAction);
    if (!look_.offersArchiveAllAction && menu_) menu_->popdown();
    queue_resize();
}

void StackHeader::openContextMenu(double x, double y) {
    if (!look_.offersArchiveAllAction) return;
    if (!menu_) {
        auto model = Gio::Menu::create();
        model->append("Archive all", kHeaderArchiveAllAction);
        menu_ = std::make_unique<Gtk::PopoverMenu>(model);
        menu_->set_has_arrow(false);
        menu_->set_parent(*this);
    }
    menu_->set_pointing_to(Gdk::Rectangle(static_cast<int>(x), static_cast<int>(y), 1, 1));
    menu_->popup();
}

Gtk::SizeRequestMode StackHeader::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

void StackHeader::measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural, int& minimumBaseline,
                                int& naturalBaseline) const {
    minimumBaseline = naturalBaseline = -1;
    if (orientation == Gtk::Orientation::VERTICAL) {
        minimum = natural = static_cast<int>(look_.rowHeight);
        return;
    }
    // The title may be cut to nothing; its natural width and the rest are what the row asks for.
    const double insets = 2 * StackHeaderLook::outerMargin + StackHeaderLook::leadingPadding +
                          StackHeaderLook::trailingPadding;
    double width = insets + headerChildSize(title_).width + StackHeaderLook::spacing + headerChildSize(*count_).width;
    if (dot_) width += Layout::stackDotSize + StackHeaderLook::spacing;
    if (filters_.get_visible()) width += StackHeaderLook::spacing + headerChildSize(filters_).width;
    if (look_.hasArchiveAll) width += 3 * StackHeaderLook::spacing + headerChildSize(*archive_).width;
    if (look_.showsEnterHint) width += StackHeaderLook::spacing + headerChildSize(*enterHint_).width;
    if (chevron_) width += StackHeaderLook::spacing + StackHeaderLook::chevronSize;
    minimum = static_cast<int>(insets);
    natural = static_cast<int>(std::ceil(width));
}

void StackHeader::size_allocate_vfunc(int width, int height, int) {
    constexpr double gap = StackHeaderLook::spacing;
    const double capsDisplay = capHeight(TextStyle::display);
    const double capsMetadata = capHeight(TextStyle::metadata);

    // The text sits at the foot of the row, over the status line when there is one.
    const double lineBottom = height - StackHeaderLook::bottomPadding - (status_->get_visible() ? Layout::syncStatusHeight : 0);
    const HeaderChildSize titleSize = headerChildSize(title_);
    const double titleTop = lineBottom - titleSize.height;
    const double baseline = titleTop + std::max(0, titleSize.baseline);
    const double capsMiddle = baseline - capsDisplay / 2;

    const double leading = StackHeaderLook::outerMargin + StackHeaderLook::leadingPadding;
    double trailing = width - StackHeaderLook::outerMargin - StackHeaderLook::trailingPadding;

    // The trailing group keeps its natural sizes, from the chevron inwards.
    std::optional<double> firstTrailing;
    if (chevron_) {
        const double side = StackHeaderLook::chevronSize;
        placeHeaderChild(*chevron_, trailing - side, baseline - side, side, side);
        firstTrailing = trailing - side;
        trailing = *firstTrailing - gap;
    }
    if (look_.showsEnterHint) {
        const HeaderChildSize hint = headerChildSize(*enterHint_);
        placeHeaderChild(*enterHint_, trailing - hint.width, capsMiddle - hint.height / 2.0, hint.width, hint.height);
        firstTrailing = trailing - hint.width;
        trailing = *firstTrailing - gap;
    }
    if (look_.hasArchiveAll) {
        // Centred just above the baseline, in a line of no height of its own.
        const HeaderChildSize button = headerChildSize(*archive_);
        placeHeaderChild(*archive_, trailing - button.width, baseline - StackHeaderLook::archiveAllRise - button.height / 2.0,
              button.width, button.height);
        firstTrailing = trailing - button.width;
    }
    // The flexible space: at least 8 points, with the row's spacing on both sides.
    const double leadingLimit = firstTrailing ? *firstTrailing - 3 * gap : trailing - 2 * gap;

    double x = leading;
    if (dot_) {
        const double side = Layout::stackDotSize;
        placeHeaderChild(*dot_, x, capsMiddle - side / 2, side, side);
        x += side + gap;
    }
    // The title gives up room last, the count and the filters first.
    double room = std::max(0.0, leadingLimit - x);
    const double titleWidth = std::min<double>(titleSize.width, room);
    placeHeaderChild(title_, x, titleTop, titleWidth, titleSize.height, titleSize.baseline);
    x += titleWidth + gap;
    room = std::max(0.0, leadingLimit - x);
    const double metadataBaseline = capsMiddle + capsMetadata / 2;
    const HeaderChildSize countSize = headerChildSize(*count_);
    const double countWidth = std::min<double>(countSize.width, room);
    placeHeaderChild(*count_, x, metadataBaseline - std::max(0, countSize.baseline), countWidth, countSize.height,
          countSize.baseline);
    x += countWidth + gap;
    if (filters_.get_visible()) {
        room = std::max(0.0, leadingLimit - x);
        const HeaderChildSize filterSize = headerChildSize(filters_);
        placeHeaderChild(filters_, x, metadataBaseline - std::max(0, filterSize.baseline), std::min<double>(filterSize.width, room),
              filterSize.height, filterSize.baseline);
    }
    if (status_->get_visible()) {
        const HeaderChildSize line = headerChildSize(*status_);
        const double lineWidth = std::min<double>(line.width, width - StackHeaderLook::outerMargin -
                                                                  StackHeaderLook::trailingPadding - leading);
        placeHeaderChild(*status_, leading, height - StackHeaderLook::bottomPadding - line.height, lineWidth, line.height);
    }
}

bool StackHeader::contains_vfunc(double x, double y) const {
    const double left = StackHeaderLook::outerMargin;
    const double right = get_width() - StackHeaderLook::outerMargin;
    const double bottom = get_height();
    if (x < left || x > right || y < 0 || y > bottom) return false;
    // Outside a corner's quarter circle is outside the shape.
    const double radius = StackHeaderLook::ringRadius;
    const double cornerX = x < left + radius ? left + radius : (x > right - radius ? right - radius : x);
    const double cornerY = y < radius ? radius : (y > bottom - radius ? bottom - radius : y);
    return std::hypot(x - cornerX, y - cornerY) <= radius;
}

void StackHeader::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    Gtk::Widget::snapshot_vfunc(snapshot);
    const double inset = StackHeaderLook::outerMargin;
    GtkSnapshot* raw = snapshot->gobj();
    gtk_snapshot_save(raw);
    const graphene_point_t origin{static_cast<float>(inset), 0};
    gtk_snapshot_translate(raw, &origin);
    focusRing(snapshot, get_width() - 2 * inset, get_height(),
              FocusRing{StackHeaderLook::ringRadius, look_.showsFocusRing, true});
    gtk_snapshot_restore(raw);
}

}  // namespace velmo
