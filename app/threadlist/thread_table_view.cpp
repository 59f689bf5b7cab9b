#include "app/threadlist/thread_table_view.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <utility>
#include <optional>
#include <variant>
#include <vector>

#include <giomm/listmodel.h>
#include <glibmm/main.h>
#include <gdkmm/frameclock.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/bitset.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/label.h>
#include <gtkmm/snapshot.h>
#include <gtkmm/widgetpaintable.h>
#include <gtkmm/listitem.h>
#include <gtkmm/signallistitemfactory.h>
#include <gtkmm/window.h>

#include "app/design/desktop_motion.hpp"
#include "app/design/subtle_scroller.hpp"
#include "app/design/token_colors.hpp"
#include "app/gtk/ring_focus.hpp"
#include "app/gtk/wrapper_role.hpp"
#include "app/threadlist/label_row_view.hpp"
#include "app/threadlist/row_swipe_frame.hpp"
#include "app/threadlist/thread_drag_view.hpp"
#include "app/threadlist/thread_row_view.hpp"
#include "app/threadlist/thread_table_gestures.hpp"
#include "app/threadlist/thread_table_swipes.hpp"
#include "app/trays/stack_header.hpp"
#include "ui/design/motion.hpp"
#include "ui/design/timing_curve.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/threadlist/label_row_text.hpp"
#include "ui/threadlist/table_row_view.hpp"
#include "ui/threadlist/thread_drag.hpp"
#include "ui/listlayout/date_bucket.hpp"

namespace velmo {

// The list's rows as a list model: it holds only the count, and makes a row's object when the list
// view asks for a row it is about to show. An object is a handle and nothing more: what a row shows
// comes from the table's layout at the row's position.
// The interface comes first, so that it is added to the type before the object's class is made.
class ThreadRowsList final : public Gio::ListModel, public Glib::Object {
public:
    static Glib::RefPtr<ThreadRowsList> create() { return Glib::make_refptr_for_instance(new ThreadRowsList()); }

    // A new count for rows read afresh. Only the rows past the shorter of the two counts are
    // announced: the toolkit's list view spends time on every row an announcement covers (a whole
    // list replaced in one announcement costs it a walk over all of them), while the rows it holds
    // are drawn again by the table itself, where they differ.
    void resize(guint count) {
        const guint old = count_;
        count_ = count;
        if (count < old) items_changed(count, old - count, 0);
        if (count > old) items_changed(old, 0, count - old);
    }
    void change(guint position, guint removed, guint added) {
        count_ = count_ - removed + added;
        items_changed(position, removed, added);
    }
    [[nodiscard]] guint size() const noexcept { return count_; }

protected:
    ThreadRowsList() : Glib::ObjectBase(typeid(ThreadRowsList)), Gio::ListModel(), Glib::Object() {}

    GType get_item_type_vfunc() override { return G_TYPE_OBJECT; }
    guint get_n_items_vfunc() override { return count_; }
    gpointer get_item_vfunc(guint position) override {
        if (position >= count_) return nullptr;
        return g_object_new(G_TYPE_OBJECT, nullptr);
    }

private:
    guint count_ = 0;
};

// What a row view last drew: everything that shows of its row, and its height.
struct ThreadRowShown {
    struct Header {
        InboxModel::Header header;
        bool isSelected = false;
        bool showsFocusRing = false;
        bool hasActions = false;
        bool operator==(const Header&) const = default;
    };
    struct Date {
        DateBucket bucket = DateBucket::today;
        bool offersArchiveAll = false;
        bool operator==(const Date&) const = default;
    };
    struct Thread {
        std::optional<ThreadRowPresentation> presentation;
        std::optional<ThreadID> thread;
        Layout::RowDensity density = Layout::RowDensity::twoLine;
        bool isSelected = false;
        bool isHovered = false;
        bool showsFocusRing = false;
        bool isCodeCopied = false;
        bool operator==(const Thread&) const = default;
    };
    struct Footer {
        ThreadListLayout::Footer footer;
        bool operator==(const Footer&) const = default;
    };

    std::variant<std::monostate, Header, Date, Thread, Footer> value;
    double height = 0;
    bool operator==(const ThreadRowShown&) const = default;
};

// A row view: the section's header view while it shows a header row, else a drawn thread row in
// its swipe frame or a drawn label row, each made once and kept with the picture it drew last.
class ThreadRowSlot final : public Gtk::Box, public SectionHeaderFace {
public:
    explicit ThreadRowSlot(std::function<void(ThreadRowSlot&, SectionHeaderContent)> hostHeader)
        : Gtk::Box(Gtk::Orientation::VERTICAL), hostHeader_(std::move(hostHeader)) {}

    // SectionHeaderFace
    void showHeader(SectionHeaderContent content) override { hostHeader_(*this, std::move(content)); }

    ThreadListLayout::Row row = -1;  // the row bound to it, -1 while unbound
    double height = -1;              // its size request
    std::optional<ThreadRowShown> shown;
    StackHeader* header = nullptr;
    RowSwipeFrame* frame = nullptr;
    LabelRowView* label = nullptr;

private:
    std::function<void(ThreadRowSlot&, SectionHeaderContent)> hostHeader_;
};

std::int64_t& threadTableRowsCompared() {
    static std::int64_t compared = 0;
    return compared;
}

namespace {

constexpr const char* kThreadTableLabel = "Threads";
// Rows past the page's last that an emptied list takes at once when rows come back: the list view
// of GTK 4.8 builds a row view for every row it is told of up to two hundred, whatever it shows.
constexpr ThreadListLayout::Row kRowsPastPage = 4;
// The scroller is heard apart from the list it scrolls, which checks find by its name alone.
constexpr const char* kThreadScrollerLabel = "Thread list";
// The curve of animated row changes.
constexpr TimingCurve kThreadTableRowCurve{0.2, 0.9, 0.3, 1.0};
// How far an arriving row slides in from the side.
constexpr int kThreadTableArrivalSlide = 40;

// A leaving row's picture, sliding and fading through its own drawing: a frame of the departure
// then only repaints it, where moving a child of the effects' fixed would lay out every widget
// above it again, the whole window, on each frame.
class DepartingRow final : public Gtk::Widget {
public:
    DepartingRow(Glib::RefPtr<Gdk::Paintable> image, int width, int height)
        : Glib::ObjectBase("VelmoDepartingRow"), image_(std::move(image)), width_(width), height_(height) {
        set_size_request(width, height);
        set_can_target(false);
    }

    // Where the picture stands, from the place it was put at, and how opaque it is.
    // The widget's own opacity fades it: a redraw, never a layout.
    void show(double x, double y, double opacity) {
        set_opacity(opacity);
        if (x == x_ && y == y_) return;
        x_ = x;
        y_ = y;
        queue_draw();
    }

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override {
        GtkSnapshot* raw = snapshot->gobj();
        const graphene_point_t offset{static_cast<float>(x_), static_cast<float>(y_)};
        gtk_snapshot_translate(raw, &offset);
        gdk_paintable_snapshot(image_->gobj(), GDK_SNAPSHOT(raw), width_, height_);
    }

private:
    Glib::RefPtr<Gdk::Paintable> image_;
    int width_;
    int height_;
    double x_ = 0;
    double y_ = 0;
};

// A row animation's start, read at its first frame: one refresh interval before it. Its step at the
// start is the rows as they stood, which are on screen already: drawn first, it would hold the
// change back a frame.
gint64 rowAnimationStart(const Glib::RefPtr<Gdk::FrameClock>& clock) {
    const gint64 now = clock->get_frame_time();
    gint64 interval = 0;
    gint64 presentation = 0;
    gdk_frame_clock_get_refresh_info(clock->gobj(), now, &interval, &presentation);
    return now - (interval > 0 ? interval : G_USEC_PER_SEC / 60);
}

// Takes a section's header view out of the row view holding it, which then shows nothing.
void releaseHostedSectionHeader(StackHeader& header) {
    auto* parent = dynamic_cast<ThreadRowSlot*>(header.get_parent());
    if (!parent) return;
    parent->remove(header);
    if (parent->header == &header) parent->header = nullptr;
    parent->shown.reset();
}

// The slot's drawn thread row in its swipe frame, made when the slot has none.
ThreadRowView& drawnThreadRow(ThreadRowSlot& slot) {
    if (!slot.frame) {
        slot.frame = Gtk::make_managed<RowSwipeFrame>();
        slot.frame->set_hexpand(true);
        slot.frame->set_vexpand(true);
        auto* view = Gtk::make_managed<ThreadRowView>();
        view->set_vexpand(true);
        slot.frame->setChild(view);
        slot.append(*slot.frame);
    }
    slot.frame->set_visible(true);
    return static_cast<ThreadRowView&>(*slot.frame->child());
}

void paintBaseGround(Gtk::Widget& widget) {
    auto provider = Gtk::CssProvider::create();
    provider->load_from_data("* { background-color: " + tokenColor(ColorToken::surfaceBase).to_string() + "; }");
    widget.get_style_context()->add_provider(provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace

std::int64_t& threadTableRowViewsBuilt() {
    static std::int64_t built = 0;
    return built;
}

ThreadTableView::ThreadTableView(std::shared_ptr<InboxModel> model, ThreadTableController::Environment environment,
                                 Layout::RowDensity density)
    : model_(std::move(model)),
      // Copied: the row swipes take their clocks from the same environment below.
      controller_(std::make_unique<ThreadTableController>(model_, environment, density)),
      rowsList_(ThreadRowsList::create()),
      selection_(Gtk::MultiSelection::create(rowsList_)),
      density_(density) {
    RowSwipeController::Environment swipeEnvironment{.mainExecutor = environment.mainExecutor, .sleep = environment.sleep};
    swipeEnvironment.reducesMotion = [reduces = environment.reducesMotion] {
        return desktopReducesMotion() || (reduces && reduces());
    };
    controller_->attach(*this);

    auto factory = Gtk::SignalListItemFactory::create();
    factory->signal_setup().connect([this](const Glib::RefPtr<Gtk::ListItem>& item) {
        ++threadTableRowViewsBuilt();
        item->set_child(*Gtk::make_managed<ThreadRowSlot>(
            [this](ThreadRowSlot& slot, SectionHeaderContent content) { hostHeader(slot, std::move(content)); }));
    });
    // The list view binds a row again whenever its position moves, even by an unrelated change
    // above it: the slot then compares and draws nothing when its row looks the same.
    factory->signal_bind().connect([this](const Glib::RefPtr<Gtk::ListItem>& item) {
        auto* slot = dynamic_cast<ThreadRowSlot*>(item->get_child());
        if (!slot) return;
        const Row row = item->get_position();
        slot->row = row;
        bound_[row] = slot;
        // Within a change of several announcements a position is not yet the new layout's row.
        if (isChangingRows_) {
            reboundInChange_.insert(slot);
            return;
        }
        showBoundRow(*slot);
    });
    factory->signal_unbind().connect([this](const Glib::RefPtr<Gtk::ListItem>& item) {
        auto* slot = dynamic_cast<ThreadRowSlot*>(item->get_child());
        if (!slot) return;
        shownInChange_.erase(slot);
        // Another slot may already hold the row, bound before this one let it go.
        if (const auto found = bound_.find(slot->row); found != bound_.end() && found->second == slot) {
            bound_.erase(found);
        }
        pending_.erase(slot);
        slot->row = -1;
    });
    factory->signal_teardown().connect([this](const Glib::RefPtr<Gtk::ListItem>& item) {
        if (auto* slot = dynamic_cast<ThreadRowSlot*>(item->get_child())) {
            pending_.erase(slot);
            reboundInChange_.erase(slot);
            shownInChange_.erase(slot);
        }
    });

    // Rows wait for the list's layout step to know which are on screen: after the window has laid
    // the list out, the waiting rows on screen are drawn, before the frame is painted.
    list_.signal_realize().connect([this] {
        frameClock_ = list_.get_frame_clock();
        if (!frameClock_) return;
        layoutHandler_ = g_signal_connect_after(
            frameClock_->gobj(), "layout",
            G_CALLBACK(+[](GdkFrameClock*, ThreadTableView* view) { view->afterLayout(); }), this);
        paintHandler_ = g_signal_connect_after(
            frameClock_->gobj(), "after-paint",
            G_CALLBACK(+[](GdkFrameClock*, ThreadTableView* view) { view->afterPaint(); }), this);
        isLayoutRequested_ = false;
        requestLayout();
        if (rowsList_->size() < static_cast<guint>(rows_)) announceRestAfterPaint();
    });
    list_.signal_unrealize().connect([this] { disconnectFrameClock(); });

    list_.set_model(selection_);
    list_.set_factory(factory);
    list_.add_css_class("velmo-thread-table");
    // A widget's own provider styles that widget alone, so the rule for the list's rows (the theme
    // grounds a selected row behind the drawn card, and outlines the focused one around the ring
    // the row draws itself) is the display's, once, scoped by the class.
    static const bool styled = [display = list_.get_display()] {
        auto listStyle = Gtk::CssProvider::create();
        listStyle->load_from_data(
            "listview.velmo-thread-table, listview.velmo-thread-table > row { background: none; padding: 0; "
            "margin: 0; border: none; outline: none; min-height: 0; } "
            "listview.velmo-thread-table { padding-bottom: 72px; }");
        Gtk::StyleContext::add_provider_for_display(display, listStyle, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        return true;
    }();
    (void)styled;
    gtk_accessible_update_property(GTK_ACCESSIBLE(list_.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, kThreadTableLabel,
                                   -1);
    // The scroller takes the keyboard for scrolling too, and is named for what it scrolls.
    nameScroller(scroller_, kThreadScrollerLabel);
    hearThroughContent(*this);
    selection_->signal_selection_changed().connect(
        [this](guint, guint) { controller_->tableSelectionDidChange(); });

    scroller_.set_child(list_);
    scroller_.set_vexpand(true);
    scroller_.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    useSubtleScroller(scroller_);
    scroller_.get_vadjustment()->signal_value_changed().connect([this] {
        controller_->boundsDidChange();
        placeFloatingHeader();
        // From an idle turn: a scroll's frame, and the keys waiting behind it, come first.
        if (!farRowsRelease_.connected()) {
            farRowsRelease_ = Glib::signal_idle().connect([this] {
                releaseRowsFarFromView();
                return false;
            });
        }
    });
    set_child(scroller_);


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
    // A leaving row slides out of the list's own bounds: cut there, it damages only the list's
    // part of the window on each frame, not the reading pane it would pass beneath.
    set_clip_overlay(effects_, true);
    add_overlay(floating_);

    const auto later = [this] { update_.request(); };
    subscriptions_.push_back(model_->layoutVersion.subscribe(later));
    subscriptions_.push_back(model_->selectedRow.subscribe(later));
    subscriptions_.push_back(model_->triageModel.extendedRows.subscribe(later));
    subscriptions_.push_back(model_->showsFocusRing.subscribe(later));
    subscriptions_.push_back(model_->keyboardRegion.subscribe(later));
    subscriptions_.push_back(model_->sections.subscribe(later));
    const auto status = [this] { stackStatus_.request(); };
    subscriptions_.push_back(model_->sidebar.subscribe(status));
    subscriptions_.push_back(model_->status.isShowingUpToDate.subscribe(status));
    subscriptions_.push_back(model_->search.session.subscribe(status));
    // The swipes' press handler comes first: a press ends what an earlier swipe left on its row
    // before the row gestures decide what the press does.
    swipes_ = std::make_unique<ThreadTableSwipes>(*this, model_, std::move(swipeEnvironment));
    attachThreadTableGestures(*this);
    updateFromModel();
}

ThreadTableView::~ThreadTableView() {
    swipes_.reset();
    disconnectFrameClock();
    restOfRows_.disconnect();
    farRowsRelease_.disconnect();
    // The list lets its rows go while the row bookkeeping it reports to still exists.
    gtk_list_view_set_model(list_.gobj(), nullptr);
    for (auto& [section, header] : headerHostings_) releaseHostedSectionHeader(*header);
    if (floatingHeader_) floatingGround_.remove(*floatingHeader_);
}

void ThreadTableView::updateFromModel() {
    ThreadTableController::Inputs inputs;
    inputs.layoutVersion = model_->layoutVersion.get();
    inputs.selectedRow = model_->selectedRow.get();
    inputs.extendedRows = model_->triageModel.extendedRows.get();
    // The ring shows only while the keyboard is in the list, not in the sidebar.
    inputs.showsFocusRing =
        model_->showsFocusRing.get() && model_->keyboardRegion.get() == InboxModel::KeyboardRegion::list;
    inputs.density = density_;
    inputs.isReachable = isListReachable_;
    inputs.stackStatus = modelsStackStatus();
    controller_->update(inputs);
    placeFloatingHeader(true);
    const std::pair<bool, std::optional<Row>> ring{inputs.showsFocusRing, model_->selectedRow.get()};
    if (ring != followedRing_) {
        followedRing_ = ring;
        ringToFollow_ = ring.first ? ring.second : std::nullopt;
    } else if (inputs.layoutVersion != followedLayout_ && ring.first && ring.second) {
        GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(list_.gobj()));
        GtkWidget* focus = root != nullptr ? gtk_root_get_focus(root) : nullptr;
        if (focus != nullptr && gtk_widget_is_ancestor(focus, GTK_WIDGET(list_.gobj()))) ringToFollow_ = ring.second;
    }
    followedLayout_ = inputs.layoutVersion;
    followRing();
}

std::optional<std::string> ThreadTableView::modelsStackStatus() const {
    if (model_->layout.get().sections().empty()) return std::nullopt;
    return model_->header(0).status;
}

void ThreadTableView::followRing() {
    if (!ringToFollow_) return;
    const auto found = bound_.find(*ringToFollow_);
    if (found == bound_.end() || !found->second->get_mapped()) return;
    // The list's own item around the row: GTK's list moves its cursor to the item that takes the
    // focus, and the item is what an assistive technology reads as the row.
    Gtk::Widget* item = found->second->get_parent();
    if (item == nullptr) return;
    ringToFollow_.reset();
    focusItemInPlace(*item, true);
}

void ThreadTableView::keepOffset() {
    const auto kept = std::exchange(keptOffset_, std::nullopt);
    if (!kept) return;
    // Truncated a point short by the re-anchoring: the offset's own anchor holds it.
    const auto adjustment = scroller_.get_vadjustment();
    if (adjustment->get_value() == *kept - 1) adjustment->set_value(*kept);
}

bool ThreadTableView::focusItemInPlace(Gtk::Widget& item, bool withRing) {
    // GTK's list anchors an item taking the focus at its top, as a fraction of the page, and
    // turns that back into a whole-point offset by truncating: for some offsets and page heights
    // the list dropped a point under a row already in full view, so a list scrolled back to its
    // offset stood there or a point off by whether the keyboard came back before the scroll or
    // after it. Such a row keeps the offset the list had, put back in the same frame's layout.
    const auto adjustment = scroller_.get_vadjustment();
    const double before = adjustment->get_value();
    graphene_rect_t bounds;
    const bool inFullView = gtk_widget_compute_bounds(item.gobj(), GTK_WIDGET(scroller_.gobj()), &bounds) &&
                            bounds.size.height > 0 && bounds.origin.y >= 0 &&
                            bounds.origin.y + bounds.size.height <= adjustment->get_page_size();
    const bool hadFocus = item.has_focus();
    bool taken = false;
    if (withRing) {
        focusWithRing(item);
        taken = item.has_focus();
    } else {
        taken = item.grab_focus();
    }
    if (taken && !hadFocus && inFullView) {
        keptOffset_ = before;
        requestLayout();
    }
    return taken;
}

void ThreadTableView::setListReachable(bool reachable) {
    if (reachable == isListReachable_) return;
    isListReachable_ = reachable;
    updateFromModel();
}

void ThreadTableView::setDensity(Layout::RowDensity density) {
    density_ = density;
    updateFromModel();
}

bool ThreadTableView::showsThreadOf(const ThreadRowSlot& slot, Row row) const {
    const auto* shown = slot.shown ? std::get_if<ThreadRowShown::Thread>(&slot.shown->value) : nullptr;
    if (!shown || !shown->thread || slot.height != controller_->heightOfRow(row)) return false;
    const auto thread = controller_->layout().thread(row);
    return thread && thread->id == *shown->thread;
}

bool ThreadTableView::showsOtherThread(const ThreadRowSlot& slot, Row row) const {
    const auto* shown = slot.shown ? std::get_if<ThreadRowShown::Thread>(&slot.shown->value) : nullptr;
    if (!shown || !shown->thread) return false;
    const auto thread = controller_->layout().thread(row);
    return thread && thread->id != *shown->thread;
}

void ThreadTableView::waitForScreen(ThreadRowSlot& slot) {
    // Drawn once the list lays it out on screen; until then it shows nothing it might read wrongly.
    if (slot.label && slot.label->get_visible()) slot.label->set_visible(false);
    if (slot.frame && slot.frame->get_visible()) slot.frame->set_visible(false);
    if (slot.header) {
        if (slot.header->get_parent() == &slot) slot.remove(*slot.header);
        slot.header = nullptr;
    }
    slot.shown.reset();
    pending_.insert(&slot);
    requestLayout();
}

void ThreadTableView::configure(ThreadRowSlot& slot, Row row, Draw draw) {
    ++threadTableRowsCompared();
    const bool mayDrawNow = draw != Draw::onceOnScreen;
    const auto& layout = controller_->layout();
    // A row view off screen that shows nothing yet, or already shows the row's thread at its
    // height, is checked once it comes on screen: a change moves the held rows (about two hundred)
    // to other positions, and reading each one's presentation again would cost more than the change.
    // One that shows another thread than the row's is let go of at once, for the same reason.
    const bool keeps = !mayDrawNow && (!slot.shown || showsThreadOf(slot, row));
    if (keeps || (!mayDrawNow && showsOtherThread(slot, row))) {
        const double height = controller_->heightOfRow(row);
        if (slot.height != height) {
            slot.height = height;
            slot.set_size_request(-1, static_cast<int>(height));
        }
        if (keeps) {
            // A new slot of a thread row in view takes its views now, before the list is laid out
            // (see showThreadViews); the others, most of the two hundred the list holds, make them
            // when they come on screen.
            if (!slot.shown && row >= 0 && row < layout.count() && isRowInView(row) &&
                std::holds_alternative<ThreadListLayout::Item::Thread>(layout.item(row).value)) {
                showThreadViews(slot);
            }
            pending_.insert(&slot);
            requestLayout();
        } else {
            waitForScreen(slot);
        }
        return;
    }
    ThreadRowShown wanted;
    if (row >= 0 && row < layout.count()) {
        wanted.height = controller_->heightOfRow(row);
        const auto item = layout.item(row);
        if (const auto* header = std::get_if<ThreadListLayout::Item::SectionHeader>(&item.value)) {
            // Its section is the table's, which the model may have dropped: the update to come
            // fills it, no later than the layout that finds it waiting.
            if (!controller_->showsModelsLayout()) {
                waitForScreen(slot);
                return;
            }
            ThreadRowShown::Header shown{.header = model_->header(header->section)};
            shown.isSelected = controller_->selectedRow() == row;
            shown.showsFocusRing = shown.isSelected && controller_->showsFocusRing();
            shown.hasActions = model_->triageModel.hasThreadActions();
            wanted.value = std::move(shown);
        } else if (const auto* date = std::get_if<ThreadListLayout::Item::DateHeader>(&item.value)) {
            wanted.value = ThreadRowShown::Date{
                .bucket = date->bucket,
                .offersArchiveAll = controller_->hoveredRow() == row && model_->triageModel.hasThreadActions(),
            };
        } else if (std::holds_alternative<ThreadListLayout::Item::Thread>(item.value)) {
            const auto thread = layout.thread(row);
            wanted.value = ThreadRowShown::Thread{
                .presentation = model_->rowPresentation(row),
                .thread = thread ? std::optional(thread->id) : std::nullopt,
                .density = controller_->density(),
                .isSelected = controller_->selectedRow() == row || controller_->extendedRows().count(row) > 0,
                .isHovered = controller_->hoveredRow() == row,
                .showsFocusRing = controller_->showsFocusRing() && controller_->selectedRow() == row,
                .isCodeCopied = thread && controller_->copiedCodeThread() == thread->id,
            };
        } else if (const auto* footer = std::get_if<ThreadListLayout::Item::FooterRow>(&item.value)) {
            wanted.value = ThreadRowShown::Footer{footer->footer};
        }
    }
    // A hovered code chip is drawn again at every fill, so it goes when the code expires.
    const auto* wantedThread = std::get_if<ThreadRowShown::Thread>(&wanted.value);
    const bool redrawsCode = wantedThread && wantedThread->isHovered && wantedThread->presentation &&
                             wantedThread->presentation->loginCode;
    if (slot.shown == wanted && !redrawsCode) {
        pending_.erase(&slot);
        return;
    }
    // The height is the list's geometry: it holds at once, on screen or not.
    if (slot.height != wanted.height) {
        slot.height = wanted.height;
        slot.set_size_request(-1, static_cast<int>(wanted.height));
    }
    const bool drawsNow = draw == Draw::ifInView ? isRowInView(row) : mayDrawNow && isOnScreen(slot);
    if (!drawsNow) {
        if (wantedThread && isRowInView(row)) showThreadViews(slot);
        waitForScreen(slot);
        return;
    }
    pending_.erase(&slot);
    ++threadTableRowsMade();

    // What differs is drawn by the controller through the row's face: the section header through
    // the slot, a thread row through its drawn view, a date header or footer through its label view.
    if (std::holds_alternative<ThreadRowShown::Header>(wanted.value)) {
        if (slot.label) slot.label->set_visible(false);
        if (slot.frame) slot.frame->set_visible(false);
        controller_->configure(slot, row);
        slot.shown = std::move(wanted);
        return;
    }
    if (wantedThread) {
        ThreadRowView& view = showThreadViews(slot);
        controller_->configure(view, row);
        view.drawStateChangeNow();
        slot.shown = std::move(wanted);
        return;
    }
    if (slot.header) {
        if (slot.header->get_parent() == &slot) slot.remove(*slot.header);
        slot.header = nullptr;
    }
    if (std::holds_alternative<std::monostate>(wanted.value)) {
        if (slot.frame) slot.frame->set_visible(false);
        if (slot.label) slot.label->set_visible(false);
    } else {
        if (slot.frame) slot.frame->set_visible(false);
        // A footer that acts reads as a button, a role fixed when its view is made.
        const auto* footer = std::get_if<ThreadRowShown::Footer>(&wanted.value);
        const auto* search = footer ? std::get_if<ThreadListLayout::Footer::Search>(&footer->footer.value) : nullptr;
        const bool isButton = search && search->footer == SearchFooter::providerOffer;
        if (slot.label && slot.label->isButton() != isButton) {
            slot.remove(*slot.label);
            slot.label = nullptr;
        }
        if (!slot.label) {
            slot.label = Gtk::make_managed<LabelRowView>(LabelRowContent{}, [this, &slot] {
                if (slot.row >= 0) controller_->activateRow(slot.row, {});
            });
            slot.label->set_vexpand(true);
            slot.append(*slot.label);
        }
        controller_->configure(*slot.label, row);
        slot.label->set_visible(true);
    }
    slot.shown = std::move(wanted);
}

ThreadRowView& ThreadTableView::showThreadViews(ThreadRowSlot& slot) {
    // Shown or hidden only once the row is drawn, after the list was laid out, the views would lay
    // the window out a second time in the same frame.
    if (slot.header) {
        if (slot.header->get_parent() == &slot) slot.remove(*slot.header);
        slot.header = nullptr;
    }
    if (slot.label) slot.label->set_visible(false);
    return drawnThreadRow(slot);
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
    if (slot.header && slot.header != hosted.get() && slot.header->get_parent() == &slot) slot.remove(*slot.header);
    if (hosted->get_parent() != &slot) {
        releaseHostedSectionHeader(*hosted);
        slot.append(*hosted);
    }
    slot.header = hosted.get();
}

bool ThreadTableView::isOnScreen(ThreadRowSlot& slot) const {
    // Measured against the scrolled window, the part of the list the user sees (the list's own
    // bottom padding included).
    if (!slot.get_mapped()) return false;
    graphene_rect_t bounds;
    auto* scroller = GTK_WIDGET(const_cast<Gtk::ScrolledWindow&>(scroller_).gobj());
    if (!gtk_widget_compute_bounds(GTK_WIDGET(slot.gobj()), scroller, &bounds)) return false;
    const double top = bounds.origin.y;
    return top < scroller_.get_height() && top + bounds.size.height > 0;
}

bool ThreadTableView::isRowInView(Row row) const {
    // From the list's geometry, known before the list is laid out; a row's height either side
    // takes in a row on its way in or out.
    const auto adjustment = const_cast<Gtk::ScrolledWindow&>(scroller_).get_vadjustment();
    const double page = adjustment->get_page_size();
    if (!(page > 0)) return false;
    const double height = controller_->heightOfRow(row);
    const double top = controller_->topOfRow(row);
    return top + 2 * height > adjustment->get_value() && top - height < adjustment->get_value() + page;
}

void ThreadTableView::requestLayout() {
    if (isLayoutRequested_ || !frameClock_) return;
    isLayoutRequested_ = true;
    frameClock_->request_phase(Gdk::FrameClock::Phase::LAYOUT);
}

void ThreadTableView::afterLayout() {
    isLayoutRequested_ = false;
    // A mapped list has been laid out by the window's layout, which comes before this step.
    if (list_.get_mapped()) isListUnmeasured_ = rows_ == 0;
    if (heldScroll_ && !isListUnmeasured_) scrollTo(*std::exchange(heldScroll_, std::nullopt));
    keepOffset();
    drawPendingOnScreen();
    followRing();
}

void ThreadTableView::disconnectFrameClock() {
    for (gulong* handler : {&layoutHandler_, &paintHandler_}) {
        if (frameClock_ && *handler != 0) g_signal_handler_disconnect(frameClock_->gobj(), *handler);
        *handler = 0;
    }
    frameClock_.reset();
    isRestOfRowsAwaitingPaint_ = false;
}

ThreadListLayout::Row ThreadTableView::rowsFirstShown() const {
    // An emptied list's adjustment may have no page until its next layout: the scroller's own
    // height is the page it will have. Without either there is no telling which rows show.
    const double page = std::max(const_cast<Gtk::ScrolledWindow&>(scroller_).get_vadjustment()->get_page_size(),
                                 static_cast<double>(scroller_.get_height()));
    if (!frameClock_ || !list_.get_mapped() || !(page > 0)) return rows_;
    // An emptied list stands at its top.
    Row row = 0;
    while (row < rows_ && controller_->topOfRow(row) < page) ++row;
    return std::min(rows_, row + kRowsPastPage);
}

void ThreadTableView::announceRestAfterPaint() {
    if (!frameClock_) {
        announceAllRows();
        return;
    }
    isRestOfRowsAwaitingPaint_ = true;
    frameClock_->request_phase(Gdk::FrameClock::Phase::AFTER_PAINT);
}

void ThreadTableView::afterPaint() {
    if (!std::exchange(isRestOfRowsAwaitingPaint_, false) || restOfRows_.connected()) return;
    // From an idle turn: a key waiting to be handled comes before them.
    restOfRows_ = Glib::signal_idle().connect([this] {
        announceAllRows();
        return false;
    });
}

void ThreadTableView::announceAllRows() {
    isRestOfRowsAwaitingPaint_ = false;
    restOfRows_.disconnect();
    if (rowsList_->size() < static_cast<guint>(rows_)) rowsList_->resize(static_cast<guint>(rows_));
}

void ThreadTableView::noteRowCount() {
    if (rows_ > 0) return;
    // An emptied list has nothing to scroll: its next layout brings it back to the top.
    isListUnmeasured_ = true;
    heldScroll_.reset();
}

void ThreadTableView::drawPendingOnScreen() {
    if (pending_.empty()) return;
    std::vector<ThreadRowSlot*> onScreen;
    for (auto* slot : pending_) {
        if (slot->row >= 0 && isOnScreen(*slot)) onScreen.push_back(slot);
    }
    for (auto* slot : onScreen) configure(*slot, slot->row);
}

void ThreadTableView::releaseRowsFarFromView() {
    const auto adjustment = scroller_.get_vadjustment();
    const double page = adjustment->get_page_size();
    if (!(page > 0)) return;
    const double top = adjustment->get_value() - page;
    const double bottom = adjustment->get_value() + 2 * page;
    const auto& layout = controller_->layout();
    for (const auto& [row, slot] : bound_) {
        if (!slot->frame || row < 0 || row >= layout.count()) continue;
        auto& view = static_cast<ThreadRowView&>(*slot->frame->child());
        // Only a row the list has unmapped: unmapping let go of the toolkit's copy of its picture,
        // and its next snapshot, when it comes back, draws it again. The row itself stays as it
        // was, shown, selected or focused, to the keyboard and to a screen reader alike.
        if (view.get_mapped()) continue;
        const double rowTop = controller_->topOfRow(row);
        if (rowTop + controller_->heightOfRow(row) > top && rowTop < bottom) continue;
        view.dropPictures();
    }
}

void ThreadTableView::placeFloatingHeader(bool force) {
    // A scroll between the model's change and the table's update finds the table's sections: the
    // update places the header again once the two agree.
    if (!controller_->showsModelsLayout()) return;
    const auto& layout = controller_->layout();
    const double top = scroller_.get_vadjustment()->get_value();
    const auto row = controller_->rowAtHeight(top);
    const auto section = row ? layout.sectionOfRow(*row) : std::nullopt;
    if (!section) {
        if (floating_.get_visible()) floating_.set_visible(false);
        floatingSection_.reset();
        return;
    }
    // Scrolling within one section leaves the header as it is.
    if (!force && floatingHeader_ && floatingSection_ == section) return;
    StackHeader::Inputs inputs{.header = model_->header(*section)};
    const auto headerRow = layout.rowOfHeader(*section);
    inputs.isSelected = headerRow && controller_->selectedRow() == *headerRow;
    if (floatingHeader_ && floatingSection_ == section) {
        floatingHeader_->update(std::move(inputs));
    } else {
        // Another section's header is a view of its own, so that no count rolls from one to the other.
        if (floatingHeader_) floatingGround_.remove(*floatingHeader_);
        floatingHeader_ = std::make_unique<StackHeader>(std::move(inputs), model_->locale, Motion::reducesMotion());
        floatingHeader_->set_hexpand(true);
        floatingGround_.append(*floatingHeader_);
    }
    floatingSection_ = section;
    const double height = section == 0 && controller_->stackStatus() ? ThreadTableController::kHeaderHeightWithStatus
                                                                     : ThreadTableController::kHeaderHeight;
    if (height != floatingHeight_) {
        floatingHeight_ = height;
        floatingGround_.set_size_request(-1, static_cast<int>(height));
    }
    if (!floating_.get_visible()) floating_.set_visible(true);
}

void ThreadTableView::reload() {
    arrivals_.clear();
    shownInChange_.clear();
    // Header views of sections the new layout no longer has go.
    const auto& sections = controller_->layout().sections();
    std::erase_if(headerHostings_, [&sections](auto& entry) {
        const bool listed = std::any_of(sections.begin(), sections.end(),
                                        [&entry](const ThreadSection& section) { return section.id == entry.first; });
        if (listed) return false;
        releaseHostedSectionHeader(*entry.second);
        return true;
    });
    rows_ = controller_->layout().count();
    noteRowCount();
    // Until the list's next layout its adjustment holds the old rows' height and the old page (a
    // closed search's field still above it): a scroll asked before then is held, and clamped by
    // the adjustment once the list has the page it will keep.
    isListUnmeasured_ = true;
    // Rows coming into an emptied list are told in two steps: those on the page now, whose views
    // the frame shows, and the rest once that frame is painted. Told at once, the list view would
    // build every row view before the first one is drawn.
    const bool wasEmpty = rowsList_->size() == 0;
    isRestOfRowsAwaitingPaint_ = false;
    restOfRows_.disconnect();
    rowsList_->resize(static_cast<guint>(wasEmpty ? rowsFirstShown() : rows_));
    if (rowsList_->size() < static_cast<guint>(rows_)) announceRestAfterPaint();
    // The row views the list view still holds show their rows afresh, each only where it differs.
    for (const auto& [row, slot] : bound_) configure(*slot, row);
    placeFloatingHeader(true);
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
    // The changes' positions are those of every row.
    announceAllRows();
    for (const Row row : changes.removed) {
        const auto found = bound_.find(row);
        if (found != bound_.end()) playDeparture(*found->second, row, changes.removal, changes.duration);
    }
    for (const Row row : changes.inserted) arrivals_[row] = {changes.insertion, changes.duration};
    // Removals from the bottom up keep the earlier positions valid; insertions from the top down
    // land at the new layout's rows. The list binds moved row views at each announcement, where
    // the positions between two of them match neither layout: read against the new one, a row
    // view would drop the picture it still shows at its final row. They show their rows once
    // every announcement is made.
    shownInChange_.clear();
    isChangingRows_ = true;
    for (auto it = changes.removed.rbegin(); it != changes.removed.rend(); ++it) {
        rowsList_->change(static_cast<guint>(*it), 1, 0);
        --rows_;
        noteRowCount();
    }
    for (const Row row : changes.inserted) {
        rowsList_->change(static_cast<guint>(row), 0, 1);
        ++rows_;
    }
    isChangingRows_ = false;
    for (auto* slot : std::exchange(reboundInChange_, {})) {
        if (slot->row < 0) continue;
        // One that lets another thread's picture go is compared again by the refresh, which draws
        // it before the layout when it is on screen.
        const bool letsGo = showsOtherThread(*slot, slot->row);
        // A date header or footer coming into view is drawn now, before the list is laid out: its
        // view made or shown after the layout would lay the window out again in that frame.
        showBoundRow(*slot, isLabelRow(slot->row) ? Draw::ifInView : Draw::onceOnScreen);
        if (!letsGo) shownInChange_.insert(slot);
    }
}

bool ThreadTableView::isLabelRow(Row row) const {
    const auto& layout = controller_->layout();
    if (row < 0 || row >= layout.count()) return false;
    const auto item = layout.item(row);
    return std::holds_alternative<ThreadListLayout::Item::DateHeader>(item.value) ||
           std::holds_alternative<ThreadListLayout::Item::FooterRow>(item.value);
}

void ThreadTableView::showBoundRow(ThreadRowSlot& slot, Draw draw) {
    // Where the slot lies is known only once the list has laid it out at its new place, but a row in
    // view by the list's geometry may be drawn at once when `draw` says so.
    configure(slot, slot.row, draw);
    if (const auto arriving = arrivals_.find(slot.row); arriving != arrivals_.end()) {
        playArrival(slot, arriving->second.first, arriving->second.second);
        arrivals_.erase(arriving);
    }
}

void ThreadTableView::playDeparture(Gtk::Widget& slot, Row row, RowEffect effect, double duration) {
    const int width = slot.get_width();
    const int height = slot.get_height();
    if (width <= 0 || height <= 0) return;
    const auto image = Gtk::WidgetPaintable::create(slot)->get_current_image();
    auto* picture = Gtk::make_managed<DepartingRow>(std::const_pointer_cast<Gdk::Paintable>(image), width, height);
    const double top = controller_->topOfRow(row) - scroller_.get_vadjustment()->get_value();
    effects_.put(*picture, 0, top);
    const auto start = std::make_shared<gint64>(-1);
    picture->add_tick_callback([this, picture, start, effect, duration, width, height](
                                   const Glib::RefPtr<Gdk::FrameClock>& clock) {
        if (*start < 0) *start = rowAnimationStart(clock);
        const double progress = static_cast<double>(clock->get_frame_time() - *start) / 1e6 / duration;
        const double eased = kThreadTableRowCurve.value(progress);
        double x = 0;
        double y = 0;
        if (effect == RowEffect::slideRight) x = width * eased;
        if (effect == RowEffect::slideLeft) x = -width * eased;
        if (effect == RowEffect::slideUp) y = -height * eased;
        if (effect == RowEffect::slideDown) y = height * eased;
        picture->show(x, y, 1 - eased);
        if (progress < 1) return true;
        effects_.remove(*picture);
        return false;
    });
}

void ThreadTableView::playArrival(Gtk::Widget& slot, RowEffect effect, double duration) {
    const auto start = std::make_shared<gint64>(-1);
    slot.set_opacity(0);
    slot.add_tick_callback([&slot, start, effect, duration](const Glib::RefPtr<Gdk::FrameClock>& clock) {
        if (*start < 0) *start = rowAnimationStart(clock);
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
    for (const auto& [row, slot] : bound_) {
        if (!shownInChange_.contains(slot)) {
            configure(*slot, row, isOnScreen(*slot) ? Draw::ifOnScreen : Draw::onceOnScreen);
        }
    }
    shownInChange_.clear();
    placeFloatingHeader(true);
}

void ThreadTableView::noteHeightChanged(Row row) {
    const auto found = bound_.find(row);
    if (found != bound_.end()) configure(*found->second, row);
    placeFloatingHeader(true);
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
    // A held scroll is where the list is about to stand.
    const auto adjustment = scroller_.get_vadjustment();
    return {{0, heldScroll_.value_or(adjustment->get_value())},
            {static_cast<double>(scroller_.get_width()), adjustment->get_page_size()}};
}

double ThreadTableView::contentHeight() const { return controller_->topOfRow(rows_); }

void ThreadTableView::scrollTo(double y) {
    // An empty list has no row for GTK to anchor the scroll at (it warns and ignores it); its
    // next layout brings it back to the top.
    if (rows_ == 0) return;
    // A scroll away from the top (a list restored after a search) needs the rows it passes.
    if (y > 0) announceAllRows();
    if (isListUnmeasured_) {
        heldScroll_ = std::max(0.0, y);
        requestLayout();
        return;
    }
    scroller_.get_vadjustment()->set_value(std::max(0.0, y));
}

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
    if (!rows.empty() && *rows.rbegin() >= static_cast<Row>(rowsList_->size())) announceAllRows();
    auto wanted = Gtk::Bitset::create();
    for (const Row row : rows) wanted->add(static_cast<guint>(row));
    auto mask = Gtk::Bitset::create();
    mask->add_range(0, rowsList_->size());
    selection_->set_selection(wanted, mask);
}

void ThreadTableView::setReachable(bool reachable) {
    if (list_.get_focusable() != reachable) list_.set_focusable(reachable);
}

bool ThreadTableView::isInWindow() const { return list_.get_root() != nullptr; }

void ThreadTableView::takeKeyboard() {
    if (!focusSelectedRow()) list_.grab_focus();
}

bool ThreadTableView::focusSelectedRow() {
    // The list's own focus lands on its cursor, which is the first row (a section's heading) until
    // something moved it: an assistive technology would report that heading, not the selection.
    const auto row = model_->selectedRow.get();
    const auto found = row ? bound_.find(*row) : bound_.end();
    if (found == bound_.end() || !found->second->get_mapped()) return false;
    Gtk::Widget* item = found->second->get_parent();
    return item != nullptr && focusItemInPlace(*item, false);
}

TableRowView* ThreadTableView::rowView(Row row) {
    const auto found = bound_.find(row);
    if (found == bound_.end()) return nullptr;
    ThreadRowSlot& slot = *found->second;
    if (slot.frame && slot.frame->get_visible()) return static_cast<ThreadRowView*>(slot.frame->child());
    if (slot.label && slot.label->get_visible()) return slot.label;
    return &slot;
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

void ThreadTableView::startThreadDrag(const ThreadTableController::DragStart& start,
                                      const Glib::RefPtr<Gdk::Device>& device) {
    // The controller's image origin is 12 points up-left of where the drag began.
    const Point began{start.imageOrigin.x + kThreadDragImageOffset,
                      start.imageOrigin.y + kThreadDragImageOffset - scroller_.get_vadjustment()->get_value()};
    (void)beginThreadDragSession(list_, began, device, *model_, start.row);
}

std::optional<Point> ThreadTableView::pointerInActiveWindow() const {
    const auto* window = dynamic_cast<const Gtk::Window*>(list_.get_root());
    if (!window || !window->is_active()) return std::nullopt;
    return pointer_;
}

}  // namespace velmo
