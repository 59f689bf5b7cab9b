#include "app/threadlist/thread_table_view.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <utility>
#include <variant>

#include <giomm/listmodel.h>
#include <gdkmm/frameclock.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/bitset.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/label.h>
#include <gtkmm/picture.h>
#include <gtkmm/widgetpaintable.h>
#include <gtkmm/listitem.h>
#include <gtkmm/signallistitemfactory.h>
#include <gtkmm/window.h>

#include "app/design/subtle_scroller.hpp"
#include "app/design/token_colors.hpp"
#include "app/threadlist/thread_row_slot.hpp"
#include "app/threadlist/thread_table_gestures.hpp"
#include "app/trays/stack_header.hpp"
#include "ui/design/motion.hpp"
#include "ui/design/timing_curve.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/values/date_bucket.hpp"

namespace velmo {

// The list's rows as a list model: it holds only the count, and makes a row's object (its number)
// when the list view asks for a row it is about to show.
// The interface comes first, so that it is added to the type before the object's class is made.
class ThreadRowsList final : public Gio::ListModel, public Glib::Object {
public:
    static Glib::RefPtr<ThreadRowsList> create() { return Glib::make_refptr_for_instance(new ThreadRowsList()); }

    void reset(guint count) {
        const guint old = count_;
        count_ = count;
        items_changed(0, old, count);
    }
    void change(guint position, guint removed, guint added) {
        count_ = count_ - removed + added;
        items_changed(position, removed, added);
    }

protected:
    ThreadRowsList() : Glib::ObjectBase(typeid(ThreadRowsList)), Gio::ListModel(), Glib::Object() {}

    GType get_item_type_vfunc() override { return GTK_TYPE_STRING_OBJECT; }
    guint get_n_items_vfunc() override { return count_; }
    gpointer get_item_vfunc(guint position) override {
        if (position >= count_) return nullptr;
        return gtk_string_object_new(std::to_string(position).c_str());
    }

private:
    guint count_ = 0;
};

namespace {

constexpr const char* kThreadTableLabel = "Threads";
ThreadTableView* currentThreadTable = nullptr;
// The curve of animated row changes.
constexpr TimingCurve kThreadTableRowCurve{0.2, 0.9, 0.3, 1.0};
// How far an arriving row slides in from the side.
constexpr int kThreadTableArrivalSlide = 40;
constexpr const char* kThreadRowSlotKey = "velmo-thread-row-slot";

ThreadListLayout::Row rowOfItem(const Glib::RefPtr<Gtk::ListItem>& item) {
    auto* object = GTK_STRING_OBJECT(item->get_item()->gobj());
    return std::stoll(gtk_string_object_get_string(object));
}

void paintBaseGround(Gtk::Widget& widget) {
    auto provider = Gtk::CssProvider::create();
    provider->load_from_data("* { background-color: " + tokenColor(ColorToken::surfaceBase).to_string() + "; }");
    widget.get_style_context()->add_provider(provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace

ThreadTableView* ThreadTableView::current() noexcept { return currentThreadTable; }

ThreadTableView::ThreadTableView(std::shared_ptr<InboxModel> model, ThreadTableController::Environment environment,
                                 Layout::RowDensity density)
    : model_(std::move(model)),
      controller_(std::make_unique<ThreadTableController>(model_, std::move(environment), density)),
      rowsList_(ThreadRowsList::create()),
      selection_(Gtk::MultiSelection::create(rowsList_)),
      density_(density) {
    controller_->attach(*this);
    currentThreadTable = this;

    auto factory = Gtk::SignalListItemFactory::create();
    factory->signal_setup().connect([this](const Glib::RefPtr<Gtk::ListItem>& item) {
        auto* slot = Gtk::make_managed<ThreadRowSlot>(
            [this](ThreadRowSlot& into, SectionHeaderContent content) { hostHeader(into, std::move(content)); },
            model_->clock);
        item->set_child(*slot);
    });
    factory->signal_bind().connect([this](const Glib::RefPtr<Gtk::ListItem>& item) {
        auto* slot = dynamic_cast<ThreadRowSlot*>(item->get_child());
        if (!slot) return;
        const Row row = rowOfItem(item);
        bound_[row] = slot;
        slot->set_data(kThreadRowSlotKey, reinterpret_cast<void*>(static_cast<std::intptr_t>(row + 1)));
        ++threadTableRowsMade();
        configure(*slot, row);
        if (const auto arriving = arrivals_.find(row); arriving != arrivals_.end()) {
            playArrival(*slot, arriving->second.first, arriving->second.second);
            arrivals_.erase(arriving);
        }
    });
    factory->signal_unbind().connect([this](const Glib::RefPtr<Gtk::ListItem>& item) {
        const auto found = std::find_if(bound_.begin(), bound_.end(),
                                        [&item](const auto& entry) { return entry.second == item->get_child(); });
        if (found != bound_.end()) bound_.erase(found);
    });

    list_.set_model(selection_);
    list_.set_factory(factory);
    list_.add_css_class("velmo-thread-table");
    auto listStyle = Gtk::CssProvider::create();
    listStyle->load_from_data(
        "listview.velmo-thread-table, listview.velmo-thread-table > row { background: none; padding: 0; "
        "margin: 0; border: none; min-height: 0; } listview.velmo-thread-table { padding-bottom: 72px; }");
    list_.get_style_context()->add_provider(listStyle, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    gtk_accessible_update_property(GTK_ACCESSIBLE(list_.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, kThreadTableLabel,
                                   -1);
    selection_->signal_selection_changed().connect(
        [this](guint, guint) { controller_->tableSelectionDidChange(); });

    scroller_.set_child(list_);
    scroller_.set_vexpand(true);
    scroller_.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    useSubtleScroller(scroller_);
    scroller_.get_vadjustment()->signal_value_changed().connect([this] {
        controller_->boundsDidChange();
        placeFloatingHeader();
    });
    set_child(scroller_);

    attachThreadTableGestures(*this);

    // The floating copy of the current section's header, with the fade band below it.
    floating_.set_valign(Gtk::Align::START);
    floating_.set_can_target(false);
    floatingGround_.set_hexpand(true);
    paintBaseGround(floatingGround_);
    floating_.append(floatingGround_);
    fade_.set_content_height(static_cast<int>(kFadeBand));
    fade_.set_draw_func([](const Cairo::RefPtr<Cairo::Context>& cr, int width, int height) {
        const Gdk::RGBA base = tokenColor(ColorToken::surfaceBase);
        auto gradient = Cairo::LinearGradient::create(0, 0, 0, height);
        gradient->add_color_stop_rgba(0, base.get_red(), base.get_green(), base.get_blue(), base.get_alpha());
        gradient->add_color_stop_rgba(1, base.get_red(), base.get_green(), base.get_blue(), 0);
        cr->set_source(gradient);
        cr->rectangle(0, 0, width, height);
        cr->fill();
    });
    floating_.append(fade_);
    floating_.set_visible(false);
    effects_.set_can_target(false);
    add_overlay(effects_);
    add_overlay(floating_);

    const auto later = [this] { scheduleUpdate(); };
    subscriptions_.push_back(model_->layoutVersion.subscribe(later));
    subscriptions_.push_back(model_->selectedRow.subscribe(later));
    subscriptions_.push_back(model_->extendedRows.subscribe(later));
    subscriptions_.push_back(model_->showsFocusRing.subscribe(later));
    subscriptions_.push_back(model_->sections.subscribe(later));
    updateFromModel();
}

ThreadTableView::~ThreadTableView() {
    if (currentThreadTable == this) currentThreadTable = nullptr;
    idle_.disconnect();
    for (auto& [section, header] : headerHostings_) {
        if (auto* parent = dynamic_cast<Gtk::Box*>(header->get_parent())) parent->remove(*header);
    }
    if (floatingHeader_) floatingGround_.remove(*floatingHeader_);
}

// The model writes its layout, version and selection in one step: the table takes them together.
void ThreadTableView::scheduleUpdate() {
    if (isUpdateScheduled_) return;
    isUpdateScheduled_ = true;
    idle_ = Glib::signal_idle().connect(
        [this] {
            isUpdateScheduled_ = false;
            updateFromModel();
            return false;
        },
        Glib::PRIORITY_HIGH_IDLE);
}

void ThreadTableView::updateFromModel() {
    ThreadTableController::Inputs inputs;
    inputs.layoutVersion = model_->layoutVersion.get();
    inputs.selectedRow = model_->selectedRow.get();
    inputs.extendedRows = model_->extendedRows.get();
    inputs.showsFocusRing = model_->showsFocusRing.get();
    inputs.density = density_;
    if (!model_->layout.get().sections().empty()) inputs.stackStatus = model_->header(0).status;
    controller_->update(inputs);
    placeFloatingHeader();
}

void ThreadTableView::setDensity(Layout::RowDensity density) {
    density_ = density;
    updateFromModel();
}

void ThreadTableView::configure(ThreadRowSlot& slot, Row row) {
    if (row < 0 || row >= controller_->layout().count()) return;
    slot.set_size_request(-1, static_cast<int>(controller_->heightOfRow(row)));
    controller_->configure(slot, row);
}

void ThreadTableView::hostHeader(ThreadRowSlot& slot, SectionHeaderContent content) {
    // The section header row: the section's own header view on the base ground.
    StackHeader::Inputs inputs{.header = std::move(content.header)};
    inputs.isSelected = content.isSelected;
    inputs.showsFocusRing = content.isSelected && content.showsFocusRing;
    inputs.toggle = std::move(content.toggle);
    inputs.archiveAll = std::move(content.archiveAll);
    auto& hosted = headerHostings_[inputs.header.id];
    if (hosted) {
        hosted->update(std::move(inputs));
    } else {
        hosted = std::make_unique<StackHeader>(std::move(inputs), model_->locale, Motion::reducesMotion());
        hosted->set_vexpand(true);
        paintBaseGround(*hosted);
    }
    if (hosted->get_parent() == &slot) return;
    slot.clearForHeader();
    if (auto* parent = dynamic_cast<Gtk::Box*>(hosted->get_parent())) parent->remove(*hosted);
    slot.append(*hosted);
}

void ThreadTableView::placeFloatingHeader() {
    const auto& layout = controller_->layout();
    const double top = scroller_.get_vadjustment()->get_value();
    const auto row = controller_->rowAtHeight(top);
    const auto section = row ? layout.sectionOfRow(*row) : std::nullopt;
    if (!section) {
        floating_.set_visible(false);
        floatingSection_.reset();
        return;
    }
    StackHeader::Inputs inputs{.header = model_->header(*section)};
    const auto headerRow = layout.rowOfHeader(*section);
    inputs.isSelected = headerRow && controller_->selectedRow() == *headerRow;
    if (floatingHeader_ && floatingSection_ == section) {
        floatingHeader_->update(std::move(inputs));
    } else {
        if (floatingHeader_) floatingGround_.remove(*floatingHeader_);
        floatingHeader_ = std::make_unique<StackHeader>(std::move(inputs), model_->locale, Motion::reducesMotion());
        floatingHeader_->set_hexpand(true);
        floatingGround_.append(*floatingHeader_);
    }
    floatingSection_ = section;
    const double height = section == 0 && controller_->stackStatus() ? ThreadTableController::kHeaderHeightWithStatus
                                                                     : ThreadTableController::kHeaderHeight;
    floatingGround_.set_size_request(-1, static_cast<int>(height));
    floating_.set_visible(true);
}

void ThreadTableView::reload() {
    bound_.clear();
    arrivals_.clear();
    // Header views of sections the new layout no longer has go.
    const auto& sections = controller_->layout().sections();
    std::erase_if(headerHostings_, [&sections](auto& entry) {
        const bool listed = std::any_of(sections.begin(), sections.end(),
                                        [&entry](const ThreadSection& section) { return section.id == entry.first; });
        if (listed) return false;
        if (auto* parent = dynamic_cast<Gtk::Box*>(entry.second->get_parent())) parent->remove(*entry.second);
        return true;
    });
    rows_ = controller_->layout().count();
    rowsList_->reset(static_cast<guint>(rows_));
}

void ThreadTableView::crossFadeReload(double duration) {
    reload();
    // The list comes back in over the duration: a short cross-fade in place of slides.
    list_.set_opacity(0.0);
    const auto start = std::make_shared<gint64>(-1);
    list_.add_tick_callback([this, start, duration](const Glib::RefPtr<Gdk::FrameClock>& clock) {
        if (*start < 0) *start = clock->get_frame_time();
        const double done = static_cast<double>(clock->get_frame_time() - *start) / 1e6 / duration;
        list_.set_opacity(std::min(1.0, done));
        return done < 1.0;
    });
}

void ThreadTableView::changeRows(const RowChanges& changes) {
    for (const Row row : changes.removed) {
        const auto found = bound_.find(row);
        if (found != bound_.end()) playDeparture(*found->second, row, changes.removal, changes.duration);
    }
    for (const Row row : changes.inserted) arrivals_[row] = {changes.insertion, changes.duration};
    // Removals from the bottom up keep the earlier positions valid; insertions from the top down
    // land at the new layout's rows.
    for (auto it = changes.removed.rbegin(); it != changes.removed.rend(); ++it) {
        rowsList_->change(static_cast<guint>(*it), 1, 0);
        --rows_;
    }
    for (const Row row : changes.inserted) {
        rowsList_->change(static_cast<guint>(row), 0, 1);
        ++rows_;
    }
}

void ThreadTableView::playDeparture(Gtk::Widget& slot, Row row, RowEffect effect, double duration) {
    const int width = slot.get_width();
    const int height = slot.get_height();
    if (width <= 0 || height <= 0) return;
    const auto image = Gtk::WidgetPaintable::create(slot)->get_current_image();
    auto* picture = Gtk::make_managed<Gtk::Picture>();
    picture->set_paintable(std::const_pointer_cast<Gdk::Paintable>(image));
    picture->set_size_request(width, height);
    picture->set_can_shrink(false);
    const double top = controller_->topOfRow(row) - scroller_.get_vadjustment()->get_value();
    effects_.put(*picture, 0, top);
    const auto start = std::make_shared<gint64>(-1);
    picture->add_tick_callback([this, picture, start, effect, duration, width, height, top](
                                   const Glib::RefPtr<Gdk::FrameClock>& clock) {
        if (*start < 0) *start = clock->get_frame_time();
        const double progress = static_cast<double>(clock->get_frame_time() - *start) / 1e6 / duration;
        const double eased = kThreadTableRowCurve.value(progress);
        double x = 0;
        double y = top;
        if (effect == RowEffect::slideRight) x = width * eased;
        if (effect == RowEffect::slideLeft) x = -width * eased;
        if (effect == RowEffect::slideUp) y = top - height * eased;
        if (effect == RowEffect::slideDown) y = top + height * eased;
        effects_.move(*picture, x, y);
        picture->set_opacity(1 - eased);
        if (progress < 1) return true;
        effects_.remove(*picture);
        return false;
    });
}

void ThreadTableView::playArrival(Gtk::Widget& slot, RowEffect effect, double duration) {
    const auto start = std::make_shared<gint64>(-1);
    slot.set_opacity(0);
    slot.add_tick_callback([&slot, start, effect, duration](const Glib::RefPtr<Gdk::FrameClock>& clock) {
        if (*start < 0) *start = clock->get_frame_time();
        const double progress = static_cast<double>(clock->get_frame_time() - *start) / 1e6 / duration;
        const double eased = kThreadTableRowCurve.value(progress);
        const int slide = static_cast<int>(kThreadTableArrivalSlide * (1 - eased));
        slot.set_opacity(eased);
        slot.set_margin_start(effect == RowEffect::slideRight ? slide : 0);
        slot.set_margin_end(effect == RowEffect::slideLeft ? slide : 0);
        return progress < 1;
    });
}

void ThreadTableView::refreshRow(Row row) {
    const auto found = bound_.find(row);
    if (found != bound_.end()) configure(*found->second, row);
}

void ThreadTableView::refreshVisibleRows() {
    for (const auto& [row, slot] : bound_) configure(*slot, row);
    placeFloatingHeader();
}

void ThreadTableView::noteHeightChanged(Row row) {
    const auto found = bound_.find(row);
    if (found != bound_.end()) found->second->set_size_request(-1, static_cast<int>(controller_->heightOfRow(row)));
    placeFloatingHeader();
}

Rect ThreadTableView::rectOfRow(Row row) const {
    return {{0, controller_->topOfRow(row)},
            {static_cast<double>(list_.get_width()), controller_->heightOfRow(row)}};
}

std::optional<ThreadListLayout::Row> ThreadTableView::rowAt(Point point) const {
    const auto row = controller_->rowAtHeight(point.y);
    if (!row || *row >= rows_) return std::nullopt;
    return row;
}

Rect ThreadTableView::visibleRect() const {
    const auto adjustment = scroller_.get_vadjustment();
    return {{0, adjustment->get_value()},
            {static_cast<double>(scroller_.get_width()), adjustment->get_page_size()}};
}

double ThreadTableView::contentHeight() const { return controller_->topOfRow(rows_); }

void ThreadTableView::scrollTo(double y) { scroller_.get_vadjustment()->set_value(std::max(0.0, y)); }

void ThreadTableView::scrollRowToVisible(Row row) {
    const Rect rect = rectOfRow(row);
    const Rect visible = visibleRect();
    if (rect.origin.y < visible.origin.y) {
        scrollTo(rect.origin.y);
    } else if (rect.origin.y + rect.size.height > visible.origin.y + visible.size.height) {
        scrollTo(rect.origin.y + rect.size.height - visible.size.height);
    }
}

ThreadListLayout::RowSet ThreadTableView::selectedRows() const {
    ThreadListLayout::RowSet rows;
    const auto bits = selection_->get_selection();
    for (guint index = 0; index < bits->get_size(); ++index) rows.insert(bits->get_nth(index));
    return rows;
}

void ThreadTableView::setSelectedRows(const ThreadListLayout::RowSet& rows) {
    auto wanted = Gtk::Bitset::create();
    for (const Row row : rows) wanted->add(static_cast<guint>(row));
    auto mask = Gtk::Bitset::create();
    mask->add_range(0, static_cast<guint>(std::max<Row>(rows_, 0)));
    selection_->set_selection(wanted, mask);
}

void ThreadTableView::setReachable(bool reachable) {
    if (list_.get_focusable() != reachable) list_.set_focusable(reachable);
}

bool ThreadTableView::isInWindow() const { return list_.get_root() != nullptr; }

void ThreadTableView::takeKeyboard() { list_.grab_focus(); }

TableRowView* ThreadTableView::rowView(Row row) {
    const auto found = bound_.find(row);
    return found == bound_.end() ? nullptr : found->second;
}

Rect ThreadTableView::windowRectOfRow(Row row) const {
    const Rect rect = rectOfRow(row);
    const double top = rect.origin.y - scroller_.get_vadjustment()->get_value();
    auto* root = list_.get_root();
    graphene_point_t corner{};
    corner.x = static_cast<float>(rect.origin.x);
    corner.y = static_cast<float>(top);
    graphene_point_t inWindow{};
    if (root == nullptr || !gtk_widget_compute_point(GTK_WIDGET(list_.gobj()), GTK_WIDGET(root->gobj()), &corner,
                                                     &inWindow)) {
        return rect;
    }
    return {{inWindow.x, inWindow.y}, rect.size};
}

std::optional<Point> ThreadTableView::pointerInActiveWindow() const {
    const auto* window = dynamic_cast<const Gtk::Window*>(list_.get_root());
    if (!window || !window->is_active()) return std::nullopt;
    return pointer_;
}

}  // namespace velmo
