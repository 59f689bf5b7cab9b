#include "app/palette/command_palette_view.hpp"

#include <gtk/gtk.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/eventcontrollerlegacy.h>
#include <gtkmm/listitem.h>
#include <gtkmm/noselection.h>
#include <gtkmm/signallistitemfactory.h>
#include <gtkmm/snapshot.h>
#include <gtkmm/stylecontext.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/design/list_wrapper_name.hpp"
#include "app/design/raised_surface.hpp"
#include "app/design/subtle_scroller.hpp"
#include "app/design/text_fonts.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/gtk/wrapper_role.hpp"
#include "app/palette/hint_row.hpp"
#include "app/palette/palette_row.hpp"
#include "app/trays/tray_field.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/palette/command_palette_model.hpp"
#include "ui/palette/palette_geometry.hpp"

namespace velmo {
namespace {

constexpr int kPalettePanelInset = 8;
constexpr double kPalettePanelRadius = 28;

void commandPaletteViewClassInit(void* klass, void*) {
    gtk_widget_class_set_accessible_role(GTK_WIDGET_CLASS(klass), GTK_ACCESSIBLE_ROLE_DIALOG);
}

void stylePaletteSmallText(Gtk::Label& label, ColorToken color) {
    applyTextStyleSized(label, TextStyle::body, 12);
    label.add_css_class(GtkTokenSheet::foregroundClass(color));
    label.set_single_line_mode(true);
    label.set_ellipsize(Pango::EllipsizeMode::END);
    label.set_xalign(0);
}

}  // namespace

// One place of the list: a section's header or a command's row, whichever its item is.
class CommandPaletteView::Slot : public Gtk::Box {
public:
    explicit Slot(CommandPaletteView& view)
        : Gtk::Box(Gtk::Orientation::VERTICAL),
          row_([this] {
                   if (command_) view_.choose(*command_);
               },
               [this](Point location) {
                   if (command_) view_.pointerOverRow(command_->id, location);
               }),
          view_(view) {
        stylePaletteSmallText(header_, ColorToken::textTertiary);
        header_.set_margin_start(12);
        header_.set_margin_end(12);
        header_.set_margin_bottom(4);
        header_.set_valign(Gtk::Align::END);
        header_.set_vexpand(true);
        append(header_);
        append(row_);
    }

    void show(std::size_t position, const Item& item, const std::vector<PaletteSection>& sections,
              const std::optional<std::string>& highlight) {
        position_ = position;
        command_ = item.command;
        showPlace(true);
        header_.set_visible(item.section.has_value());
        row_.set_visible(item.command.has_value());
        if (item.section) {
            header_.set_text(sections[*item.section].group.title);
            namePlace(sections[*item.section].group.title);
            set_size_request(-1, static_cast<int>(PaletteGeometry::kHeaderHeight));
        } else if (item.command) {
            set_size_request(-1, static_cast<int>(PaletteGeometry::kRowHeight));
            row_.show(*item.command, highlight && *highlight == item.command->id);
            namePlace(item.command->accessibilityLabel());
        }
    }
    // A place past the results: the list keeps it for a wider query, out of sight and unread.
    void showNothing(std::size_t position) {
        position_ = position;
        command_.reset();
        showPlace(false);
    }
    // Ahead of any item: the place with both its parts, for a layout that styles them.
    void showAhead() {
        command_.reset();
        showPlace(true);
        header_.set_visible(true);
        row_.set_visible(true);
        row_.showAhead();
    }
    void showHighlight(const std::optional<std::string>& highlight) {
        if (command_) row_.setHighlighted(highlight && *highlight == command_->id);
    }
    [[nodiscard]] const std::optional<PaletteCommand>& command() const noexcept { return command_; }
    [[nodiscard]] std::size_t position() const noexcept { return position_; }
    PaletteRow& row() noexcept { return row_; }
    [[nodiscard]] const PaletteRow& row() const noexcept { return row_; }

private:
    // The list's own widget for the place is hidden rather than the slot, so a kept place takes
    // no height (the list's row node may pad) and is no list item to assistive technologies.
    void showPlace(bool visible) {
        if (Gtk::Widget* place = get_parent(); place && place->get_visible() != visible) place->set_visible(visible);
    }

    void namePlace(const std::string& name) { nameListWrapper(*this, &name); }

    Gtk::Label header_;
    PaletteRow row_;
    CommandPaletteView& view_;
    std::optional<PaletteCommand> command_;
    std::size_t position_ = 0;
};

CommandPaletteView::CommandPaletteView(std::shared_ptr<CommandPaletteModel> palette, double listMaxHeight)
    : Glib::ObjectBase("VelmoCommandPaletteView"),
      Glib::ExtraClassInit(commandPaletteViewClassInit),
      palette_(std::move(palette)),
      listMaxHeight_(listMaxHeight),
      items_(Gtk::StringList::create({})) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, "Command palette",
                                   GTK_ACCESSIBLE_PROPERTY_MODAL, TRUE, -1);
    field_ = std::make_unique<TrayField>(kPrompt, kPrompt, [this](std::string text) {
        // The field adds no filter of its own: whatever it holds is the query.
        palette_->query.set(std::move(text));
    });
    field_->show(palette_->query.get());
    column_.append(*field_);

    stylePaletteSmallText(noMatch_, ColorToken::textSecondary);
    noMatch_.set_text(CommandPaletteModel::kNoMatch);
    noMatch_.set_margin_start(12);
    noMatch_.set_margin_end(12);
    noMatch_.set_size_request(-1, 36);
    column_.append(noMatch_);

    auto factory = Gtk::SignalListItemFactory::create();
    // GTK 4.8's list view keeps a widget for every item up to 200, and makes and destroys them as
    // a query narrows and widens the list (without telling its factory's teardown): the slots
    // outlive those widgets here, and a slot whose widget is gone serves the next one, so a
    // widening keystroke takes back the rows it made before rather than building them again.
    factory->signal_setup().connect([this](const Glib::RefPtr<Gtk::ListItem>& item) {
        const auto spare = std::find_if(slots_.begin(), slots_.end(),
                                        [](const std::unique_ptr<Slot>& slot) { return slot->get_parent() == nullptr; });
        Slot& slot = spare != slots_.end() ? **spare : *slots_.emplace_back(std::make_unique<Slot>(*this));
        item->set_child(slot);
        item->set_activatable(false);
        item->set_selectable(false);
    });
    factory->signal_bind().connect([this](const Glib::RefPtr<Gtk::ListItem>& item) {
        auto* slot = dynamic_cast<Slot*>(item->get_child());
        const auto position = item->get_position();
        if (!slot) return;
        if (position < shown_.size()) {
            slot->show(position, shown_[position], sections_, palette_->highlightedID.get());
        } else {
            slot->showNothing(position);
        }
        bound_.push_back(slot);
    });
    factory->signal_unbind().connect([this](const Glib::RefPtr<Gtk::ListItem>& item) {
        auto* slot = dynamic_cast<Slot*>(item->get_child());
        bound_.erase(std::remove(bound_.begin(), bound_.end(), slot), bound_.end());
    });
    list_.set_factory(factory);
    list_.set_model(Gtk::NoSelection::create(items_));
    // No stop of its own; its rows take the keyboard as keyboard moves reach them (the palette
    // keeps Tab), which a list that refuses its children the focus would not let them.
    list_.set_focusable(false);
    list_.add_css_class("velmo-palette-list");
    // The theme pads every row of a list view by 2 px above and below, which put the rows 4 px a
    // place off the heights the list is sized and scrolled by.
    static const bool styled = [display = list_.get_display()] {
        auto style = Gtk::CssProvider::create();
        style->load_from_data(
            "listview.velmo-palette-list, listview.velmo-palette-list > row { background: none; padding: 0; "
            "margin: 0; border: none; min-height: 0; }");
        Gtk::StyleContext::add_provider_for_display(display, style, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        return true;
    }();
    (void)styled;
    gtk_accessible_update_property(GTK_ACCESSIBLE(list_.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, "Results", -1);
    scroller_.set_child(list_);
    nameScroller(scroller_, "Result list");
    scroller_.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    scroller_.set_propagate_natural_height(false);
    useSubtleScroller(scroller_);
    column_.append(scroller_);

    column_.append(footer_);
    column_.set_parent(*this);
    keepStillPointerFromTheList();

    subscriptions_.push_back(palette_->sections.subscribe([this] { sectionsChanged(); }));
    subscriptions_.push_back(palette_->highlightedID.subscribe([this] { refreshHighlight(); }));
    subscriptions_.push_back(palette_->keyboardMoves.subscribe([this] {
        scrollToHighlight();
        keyboardToHighlight();
    }));
    subscriptions_.push_back(palette_->query.subscribe([this] {
        field_->show(palette_->query.get());
        // Typed while a row held the keyboard (the model types for the field then), the query
        // takes it back to the field, where the text is edited and read.
        if (rowHasKeyboard()) field_->takeKeyboard();
        // Every change of the query shows the top of the list.
        scroller_.get_vadjustment()->set_value(0);
    }));
    sectionsChanged();
    // Typing goes to the field as soon as the panel shows; GTK reports no hover until the pointer
    // moves, so where it rests now is noted for the rows. A panel shown again knows nothing of
    // where the pointer or the keyboard were at its last showing.
    signal_map().connect([this] {
        // Laid out ahead, the panel is mapped but not shown: the keyboard stays where it is.
        if (layingOutAhead_) return;
        hover_ = {};
        lastMotion_.reset();
        lastHighlight_.reset();
        field_->takeKeyboard();
        notePointerAtRest();
    });
}

CommandPaletteView::~CommandPaletteView() {
    subscriptions_.clear();
    bound_.clear();
    list_.set_model({});
    column_.unparent();
}

void CommandPaletteView::setListMaxHeight(double height) {
    if (height == listMaxHeight_) return;
    listMaxHeight_ = height;
    resizeList();
}

void CommandPaletteView::resizeList() {
    listHeight_ = PaletteGeometry::listHeight(sections_, listMaxHeight_);
    // Laid out ahead, the list stands as tall as it may grow, its places placed as an opening's.
    const double height = layingOutAhead_ ? listMaxHeight_ : listHeight_;
    scroller_.set_size_request(-1, static_cast<int>(std::lround(height)));
}

void CommandPaletteView::sectionsChanged() {
    // A closing empties the sections; the hidden panel keeps its rows as they were, so the next
    // opening's list, mostly the same commands, finds them in place.
    if (!palette_->isOpen.get()) return;
    // The rows are about to show other commands: a row holding the keyboard would be renamed
    // under a screen reader, which reads the new name out as the focused row's.
    if (rowHasKeyboard()) field_->takeKeyboard();
    sections_ = palette_->sections.get();
    std::vector<Item> items;
    for (std::size_t section = 0; section < sections_.size(); ++section) {
        items.push_back({.section = section});
        for (const PaletteCommand& command : sections_[section].commands) items.push_back({.command = command});
    }
    shown_ = std::move(items);
    // The list's model only grows, and only by its count: the places already bound show their
    // new items in place and those past the results hide, so a query that narrows the list and
    // widens it again has GTK neither destroy nor make, restyle and measure a row widget.
    const auto before = static_cast<std::size_t>(items_->get_n_items());
    if (shown_.size() > before) {
        items_->splice(static_cast<guint>(before), 0, std::vector<Glib::ustring>(shown_.size() - before));
    }
    for (Slot* slot : bound_) {
        if (slot->position() < shown_.size()) {
            slot->show(slot->position(), shown_[slot->position()], sections_, palette_->highlightedID.get());
        } else {
            slot->showNothing(slot->position());
        }
    }
    const bool hasResults = !sections_.empty();
    noMatch_.set_visible(!hasResults);
    scroller_.set_visible(hasResults);
    resizeList();
    buildFooter(hasResults);
}

void CommandPaletteView::buildFooter(bool hasResults) {
    // The footer changes only between results and none: most keystrokes keep its caps.
    if (footerHasResults_ == hasResults) return;
    footerHasResults_ = hasResults;
    footer_.clear();
    if (hasResults) {
        footer_.cap("↑");
        footer_.cap("↓");
        footer_.words("Move");
        footer_.cap("Enter", 8);
        footer_.words("Choose");
    }
    footer_.spacer(16);
    footer_.cap("Esc");
    footer_.words("Close");
}

std::vector<std::string> CommandPaletteView::footerTexts() const { return footer_.texts(); }

bool CommandPaletteView::makePlaceAhead(std::size_t places) {
    // An open palette's list is the model's; an opening makes what it lacks itself.
    if (palette_->isOpen.get()) return false;
    // Most openings list commands: the footer for results is the one made ahead.
    buildFooter(true);
    const auto made = static_cast<std::size_t>(items_->get_n_items());
    if (made >= places) return false;
    // A place past the results binds to nothing and hides, as it does after a narrowing query.
    items_->append("");
    return made + 1 < places;
}

void CommandPaletteView::beginLayingOutAhead() {
    if (layingOutAhead_ || palette_->isOpen.get()) return;
    layingOutAhead_ = true;
    gtk_accessible_update_state(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
    buildFooter(true);
    shownBeforeAhead_ = {noMatch_.get_visible(), scroller_.get_visible()};
    noMatch_.set_visible(true);
    scroller_.set_visible(true);
    resizeList();
}

bool CommandPaletteView::showPlacesAhead(std::size_t count) {
    if (!layingOutAhead_) return false;
    std::size_t shown = 0;
    for (; placesShownAhead_ < slots_.size() && shown < count; ++placesShownAhead_, ++shown) {
        slots_[placesShownAhead_]->showAhead();
    }
    return shown > 0;
}

void CommandPaletteView::endLayingOutAhead() {
    if (!layingOutAhead_) return;
    layingOutAhead_ = false;
    gtk_accessible_update_state(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, FALSE, -1);
    noMatch_.set_visible(shownBeforeAhead_.first);
    scroller_.set_visible(shownBeforeAhead_.second);
    resizeList();
}

const PaletteRow& CommandPaletteView::placeRow(std::size_t place) const { return slots_.at(place)->row(); }

PaletteRow* CommandPaletteView::rowOf(const std::string& commandID) const {
    for (Slot* slot : bound_) {
        if (slot->command() && slot->command()->id == commandID) return &slot->row();
    }
    return nullptr;
}

void CommandPaletteView::refreshHighlight() {
    for (Slot* slot : bound_) slot->showHighlight(palette_->highlightedID.get());
}

void CommandPaletteView::scrollToHighlight() {
    const auto scroll = PaletteGeometry::afterKeyboardMove(sections_, palette_->highlightedID.get(), lastHighlight_);
    if (scroll.kind == PaletteGeometry::Scroll::Kind::none) return;
    const auto adjustment = scroller_.get_vadjustment();
    const double viewHeight = adjustment->get_page_size() > 0 ? adjustment->get_page_size() : listHeight_;
    adjustment->set_value(PaletteGeometry::offsetFor(scroll, sections_, adjustment->get_value(), viewHeight));
}

void CommandPaletteView::keyboardToHighlight() {
    // A screen reader follows the keyboard focus: the row a keyboard move reaches takes it, so
    // the row is read as the ring lands on it.
    const auto& highlighted = palette_->highlightedID.get();
    if (!highlighted) return;
    if (PaletteRow* row = rowOf(*highlighted)) row->takeKeyboard();
}

bool CommandPaletteView::rowHasKeyboard() const {
    return std::any_of(bound_.begin(), bound_.end(), [](Slot* slot) { return slot->row().hasKeyboard(); });
}

void CommandPaletteView::notePointerAtRest() {
    auto* native = gtk_widget_get_native(GTK_WIDGET(gobj()));
    if (!native) return;
    GdkSurface* surface = gtk_native_get_surface(native);
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(gobj())));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    double x = 0;
    double y = 0;
    if (!surface || !pointer || !gdk_surface_get_device_position(surface, pointer, &x, &y, nullptr)) return;
    // The motion GTK sends at this place once the panel is laid out is no movement either.
    lastMotion_ = Point{x, y};
    double originX = 0;
    double originY = 0;
    gtk_native_get_surface_transform(native, &originX, &originY);
    hover_.restsAt({x - originX, y - originY});
}

void CommandPaletteView::keepStillPointerFromTheList() {
    // GTK sends a motion event at the pointer's place whenever the layout under it changes, so a
    // pointer resting on the list gets one for every keystroke that changes the list's length; the
    // scroller answers each with its indicator's fade, whose frames every next key waits for. A
    // motion that goes nowhere means nothing to the list (its rows tell movement from rest too),
    // so it stops here; the first real move passes.
    auto still = Gtk::EventControllerLegacy::create();
    still->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    still->signal_event().connect(
        [this](const std::shared_ptr<const Gdk::Event>& event) {
            if (event->get_event_type() != Gdk::Event::Type::MOTION_NOTIFY) return false;
            double x = 0;
            double y = 0;
            if (!event->get_position(x, y)) return false;
            const bool moved = !lastMotion_ || lastMotion_->x != x || lastMotion_->y != y;
            lastMotion_ = Point{x, y};
            return !moved;
        },
        false);
    add_controller(still);
}

void CommandPaletteView::pointerOverRow(const std::string& commandID, Point location) {
    // Hover never counts as a keyboard move, so it never scrolls the list.
    if (hover_.pointerAt(location)) palette_->highlight(commandID);
}

void CommandPaletteView::choose(const PaletteCommand& command) {
    // The panel goes at once (its host keeps this view until the loop is idle, as the click's
    // row is in it), and what the command changes is not animated by the click.
    withoutAnimation([&] { palette_->run(command); });
}

Gtk::SizeRequestMode CommandPaletteView::get_request_mode_vfunc() const {
    return Gtk::SizeRequestMode::HEIGHT_FOR_WIDTH;
}

void CommandPaletteView::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                                       int& minimumBaseline, int& naturalBaseline) const {
    minimumBaseline = naturalBaseline = -1;
    if (orientation == Gtk::Orientation::HORIZONTAL) {
        // The host gives the panel its width, at most 560.
        minimum = 0;
        natural = static_cast<int>(PaletteGeometry::kPanelMaxWidth);
        return;
    }
    int contentMinimum = 0;
    int contentNatural = 0;
    int ignored = 0;
    const int width = forSize >= 0 ? std::max(0, forSize - 2 * kPalettePanelInset) : -1;
    column_.measure(Gtk::Orientation::VERTICAL, width, contentMinimum, contentNatural, ignored, ignored);
    minimum = contentMinimum + 2 * kPalettePanelInset;
    natural = contentNatural + 2 * kPalettePanelInset;
}

void CommandPaletteView::size_allocate_vfunc(int width, int height, int baseline) {
    column_.size_allocate(Gtk::Allocation(kPalettePanelInset, kPalettePanelInset, std::max(0, width - 2 * kPalettePanelInset),
                                          std::max(0, height - 2 * kPalettePanelInset)),
                          baseline);
}

void CommandPaletteView::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    raisedSurface(*this, snapshot, Elevation::tray, kPalettePanelRadius, [&] { snapshot_child(column_, snapshot); });
}

}  // namespace velmo
