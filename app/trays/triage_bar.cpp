#include "app/trays/triage_bar.hpp"

#include <glibmm/main.h>
#include <gsk/gsk.h>
#include <gtk/gtk.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <array>
#include <utility>

#include "app/design/desktop_motion.hpp"
#include "app/design/token_colors.hpp"
#include "app/design/tour_anchor_attachment.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/trays/notice_pill.hpp"
#include "app/trays/selection_bar.hpp"
#include "app/trays/todo_bars.hpp"
#include "app/trays/undo_pill.hpp"
#include "ui/design/emphasis.hpp"
#include "ui/design/layout.hpp"
#include "ui/design/spacing.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/todos/todo_list_model.hpp"

namespace velmo {
namespace {

constexpr double kTriageBarSpacing = Spacing::s2;
constexpr double kTriageBarSides = Spacing::s2;
constexpr double kTriageBarAbove = Spacing::s8;  // where the list shows through the fade
constexpr double kTriageBarBelow = Layout::floatingBarInset;

constexpr std::array kTriageBarChildren{TriageBarChild::failurePill,      TriageBarChild::todoFailurePill,
                                        TriageBarChild::todoUndoPill,     TriageBarChild::undoPill,
                                        TriageBarChild::noticePill,       TriageBarChild::todoSelectionBar,
                                        TriageBarChild::selectionBar};

UndoPill::Offer inboxUndoOffer(const std::weak_ptr<InboxModel>& weak, const UndoNotice& notice) {
    return UndoPill::Offer{.id = notice.receipt.id,
                           .titleText = notice.title,
                           .startedAt = notice.startedAt,
                           .deadline = notice.undoableUntil(),
                           .countsDownInWords = notice.isUnsubscribe(),
                           .undo = [weak] {
                               if (const auto model = weak.lock()) model->triageModel.undo();
                           }};
}

UndoPill::Offer todoUndoOffer(const std::weak_ptr<InboxModel>& weak, const TodoUndoNotice& notice) {
    return UndoPill::Offer{.id = notice.id,
                           .titleText = notice.title,
                           .startedAt = notice.startedAt,
                           .deadline = notice.deadline,
                           .countsDownInWords = false,
                           .undo = [weak] {
                               // Whichever notice is the newer at the press is the one undone.
                               if (const auto model = weak.lock()) model->undoLatest();
                           }};
}

void measureTriageBarChild(const Gtk::Widget& child, Gtk::Orientation orientation, int forSize, int& minimum, int& natural) {
    int ignored = 0;
    child.measure(orientation, forSize, minimum, natural, ignored, ignored);
}

// The child's width in a row `inner` wide: its natural width, narrowed to the row but never below
// its minimum.
int triageBarChildWidth(const Gtk::Widget& child, int inner) {
    int minimum = 0;
    int natural = 0;
    measureTriageBarChild(child, Gtk::Orientation::HORIZONTAL, -1, minimum, natural);
    return std::max(minimum, std::min(natural, inner));
}

int triageBarChildHeight(const Gtk::Widget& child, int width) {
    int minimum = 0;
    int natural = 0;
    measureTriageBarChild(child, Gtk::Orientation::VERTICAL, width, minimum, natural);
    return natural;
}

}  // namespace

struct TriageBar::Slot {
    TriageBarChild kind;
    std::unique_ptr<Gtk::Widget> widget;
    std::unique_ptr<TourAnchorAttachment> anchor;  // the inbox's undo pill and selection bar
    std::unique_ptr<FrameAnimator> presence;
    double rise = 0;
    bool leaving = false;
};

TriageBar::TriageBar(std::shared_ptr<InboxModel> model, bool reduceMotion)
    : Glib::ObjectBase("VelmoTriageBar"), model_(std::move(model)), reduceMotion_(reduceMotion), values_(*model_) {
    set_valign(Gtk::Align::END);
    set_hexpand(true);
    subscription_ = values_.content().subscribe([this] { refresh(); });
    refresh();
}

TriageBar::~TriageBar() {
    subscription_.cancel();
    sweep_.disconnect();
    for (auto& slot : slots_) {
        slot->presence.reset();
        slot->widget->unparent();
    }
    slots_.clear();
    retired_.clear();
}

std::vector<TriageBar::Shown> TriageBar::shown() const {
    std::vector<Shown> shown;
    for (const auto& slot : slots_) {
        shown.push_back({slot->kind, slot->widget.get(), slot->presence->value(), slot->rise, slot->leaving,
                         slot->presence->isAnimating()});
    }
    return shown;
}

TriageBar::Slot* TriageBar::liveSlot(TriageBarChild kind) const {
    for (const auto& slot : slots_) {
        if (slot->kind == kind && !slot->leaving) return slot.get();
    }
    return nullptr;
}

FailurePill* TriageBar::failurePill() const {
    const Slot* slot = liveSlot(TriageBarChild::failurePill);
    return slot ? static_cast<FailurePill*>(slot->widget.get()) : nullptr;
}

UndoPill* TriageBar::undoPill() const {
    const Slot* slot = liveSlot(TriageBarChild::undoPill);
    return slot ? static_cast<UndoPill*>(slot->widget.get()) : nullptr;
}

NoticePill* TriageBar::noticePill() const {
    const Slot* slot = liveSlot(TriageBarChild::noticePill);
    return slot ? static_cast<NoticePill*>(slot->widget.get()) : nullptr;
}

UndoPill* TriageBar::todoUndoPill() const {
    const Slot* slot = liveSlot(TriageBarChild::todoUndoPill);
    return slot ? static_cast<UndoPill*>(slot->widget.get()) : nullptr;
}

TodoFailurePill* TriageBar::todoFailurePill() const {
    const Slot* slot = liveSlot(TriageBarChild::todoFailurePill);
    return slot ? static_cast<TodoFailurePill*>(slot->widget.get()) : nullptr;
}

TodoSelectionBar* TriageBar::todoSelectionBar() const {
    const Slot* slot = liveSlot(TriageBarChild::todoSelectionBar);
    return slot ? static_cast<TodoSelectionBar*>(slot->widget.get()) : nullptr;
}

SelectionBar* TriageBar::selectionBar() const {
    const Slot* slot = liveSlot(TriageBarChild::selectionBar);
    return slot ? static_cast<SelectionBar*>(slot->widget.get()) : nullptr;
}

bool TriageBar::showsLeavingUndoPill() const {
    return std::any_of(slots_.begin(), slots_.end(), [](const auto& slot) {
        const bool undoPill = slot->kind == TriageBarChild::undoPill || slot->kind == TriageBarChild::todoUndoPill;
        return undoPill && slot->leaving && slot->presence && slot->presence->value() > 0;
    });
}

void TriageBar::refresh() {
    const TriageBarState& state = values_.content().get().state;
    const bool reduced = reduceMotion_ || desktopReducesMotion();
    const bool changed = state != state_;
    const std::optional<Animation> animation = TriageBarLook::animation(state_, state, reduced);
    if (changed) lastAnimation_ = animation;
    state_ = state;
    look_ = TriageBarLook::of(state_);
    for (const TriageBarChild kind : kTriageBarChildren) {
        Slot* live = liveSlot(kind);
        if (look_.shows(kind)) {
            if (live) {
                update(*live);
            } else {
                enter(kind, animation, reduced);
            }
        } else if (live) {
            leave(*live, animation, reduced);
        }
    }
    if (changed) queue_resize();
}

void TriageBar::enter(TriageBarChild kind, const std::optional<Animation>& animation, bool reduced) {
    auto slot = std::make_unique<Slot>();
    slot->kind = kind;
    switch (kind) {
        case TriageBarChild::failurePill: slot->widget = std::make_unique<FailurePill>(std::shared_ptr<InboxTrays>(model_, &model_->trays), values_.content()); break;
        case TriageBarChild::undoPill:
            slot->widget = std::make_unique<UndoPill>(inboxUndoOffer(model_, *model_->triageModel.undoNotice.get()), reduced);
            break;
        case TriageBarChild::noticePill:
            slot->widget = std::make_unique<NoticePill>(model_->triageModel.actionNotice.get().value_or(""));
            break;
        case TriageBarChild::selectionBar: slot->widget = std::make_unique<SelectionBar>(values_.selectionBar()); break;
        case TriageBarChild::todoFailurePill: slot->widget = std::make_unique<TodoFailurePill>(model_->todos.get()); break;
        case TriageBarChild::todoUndoPill:
            slot->widget = std::make_unique<UndoPill>(todoUndoOffer(model_, *model_->todos.get()->undoNotice.get()), reduced);
            break;
        case TriageBarChild::todoSelectionBar:
            slot->widget = std::make_unique<TodoSelectionBar>(model_, model_->todos.get());
            break;
    }
    if (kind == TriageBarChild::undoPill || kind == TriageBarChild::selectionBar) {
        slot->anchor = std::make_unique<TourAnchorAttachment>(
            *slot->widget, kind == TriageBarChild::undoPill ? TourTarget::undoPill : TourTarget::selectionBar);
    }
    // In stacking order, after any child of its kind still fading out.
    const auto at = std::find_if(slots_.begin(), slots_.end(), [kind](const auto& other) { return other->kind > kind; });
    gtk_widget_insert_before(GTK_WIDGET(slot->widget->gobj()), GTK_WIDGET(gobj()),
                             at == slots_.end() ? nullptr : GTK_WIDGET((*at)->widget->gobj()));
    Slot& made = **slots_.insert(at, std::move(slot));

    const auto transition = TriageBarLook::transition(kind, reduced);
    const bool moves = transition && animation && get_realized();
    made.rise = transition ? transition->insertion.offsetY : 0;
    made.widget->set_opacity(moves ? transition->insertion.opacity : 1);
    made.presence = std::make_unique<FrameAnimator>(*this, moves ? 0.0 : 1.0, [this, slot = &made](double value) {
        slot->widget->set_opacity(std::clamp(value, 0.0, 1.0));
        queue_allocate();
        if (slot->leaving && value <= 0) sweepLater();
    });
    if (moves) made.presence->animate(1, animation);
}

void TriageBar::update(Slot& slot) {
    if (slot.kind == TriageBarChild::undoPill) {
        if (const auto& notice = model_->triageModel.undoNotice.get()) {
            static_cast<UndoPill&>(*slot.widget).update(inboxUndoOffer(model_, *notice));
        }
    } else if (slot.kind == TriageBarChild::todoUndoPill) {
        const auto& list = model_->todos.get();
        if (list && list->undoNotice.get()) {
            static_cast<UndoPill&>(*slot.widget).update(todoUndoOffer(model_, *list->undoNotice.get()));
        }
    } else if (slot.kind == TriageBarChild::noticePill) {
        if (const auto& message = model_->triageModel.actionNotice.get()) static_cast<NoticePill&>(*slot.widget).setMessage(*message);
    }
}

void TriageBar::leave(Slot& slot, const std::optional<Animation>& animation, bool reduced) {
    slot.leaving = true;
    // The tour points at what stays, never at what fades out.
    if (slot.anchor) slot.anchor->setTarget(std::nullopt);
    const auto transition = TriageBarLook::transition(slot.kind, reduced);
    if (!transition || !animation || !get_realized()) {
        retire(slot);
        return;
    }
    // It fades out where it stands and keeps its place until it has gone.
    slot.rise = transition->removal.offsetY;
    slot.presence->animate(0, animation);
}

void TriageBar::retire(Slot& slot) {
    const auto found = std::find_if(slots_.begin(), slots_.end(), [&](const auto& held) { return held.get() == &slot; });
    if (found == slots_.end()) return;
    slot.presence.reset();
    slot.widget->unparent();
    retired_.push_back(std::move(*found));
    slots_.erase(found);
    queue_resize();
    sweepLater();
}

void TriageBar::sweepLater() {
    if (sweep_.connected()) return;
    sweep_ = Glib::signal_idle().connect([this] {
        std::vector<Slot*> gone;
        for (const auto& slot : slots_) {
            if (slot->leaving && slot->presence->value() <= 0) gone.push_back(slot.get());
        }
        for (Slot* slot : gone) retire(*slot);
        sweep_.disconnect();
        retired_.clear();
        return false;
    });
}

int TriageBar::contentHeight(int width) const {
    if (slots_.empty() && !look_.isActive) return 0;
    const int inner = std::max(0, width - static_cast<int>(2 * kTriageBarSides));
    double height = kTriageBarAbove + kTriageBarBelow;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const Gtk::Widget& child = *slots_[i]->widget;
        height += triageBarChildHeight(child, width < 0 ? -1 : triageBarChildWidth(child, inner));
        if (i > 0) height += kTriageBarSpacing;
    }
    return static_cast<int>(height);
}

Gtk::SizeRequestMode TriageBar::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::HEIGHT_FOR_WIDTH; }

void TriageBar::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                              int& minimumBaseline, int& naturalBaseline) const {
    minimumBaseline = naturalBaseline = -1;
    if (orientation == Gtk::Orientation::VERTICAL) {
        minimum = natural = contentHeight(forSize);
        return;
    }
    // The bar takes the width it is given; the children are centred in it.
    minimum = 0;
    natural = 0;
    for (const auto& slot : slots_) {
        int childMinimum = 0;
        int childNatural = 0;
        measureTriageBarChild(*slot->widget, Gtk::Orientation::HORIZONTAL, -1, childMinimum, childNatural);
        natural = std::max(natural, childNatural + static_cast<int>(2 * kTriageBarSides));
    }
}

void TriageBar::size_allocate_vfunc(int width, int, int) {
    const int inner = std::max(0, width - static_cast<int>(2 * kTriageBarSides));
    double y = kTriageBarAbove;
    for (const auto& slot : slots_) {
        Gtk::Widget& child = *slot->widget;
        const int childW = triageBarChildWidth(child, inner);
        const int childH = triageBarChildHeight(child, childW);
        // Below its place by the share of the way in it has still to rise.
        const double rise = slot->rise * (1 - std::clamp(slot->presence->value(), 0.0, 1.0));
        graphene_point_t offset;
        graphene_point_init(&offset, static_cast<float>(kTriageBarSides + (inner - childW) / 2),
                            static_cast<float>(y + rise));
        gtk_widget_allocate(GTK_WIDGET(child.gobj()), childW, childH, -1, gsk_transform_translate(nullptr, &offset));
        y += childH + kTriageBarSpacing;
    }
}

void TriageBar::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    if (look_.isActive) {
        // The list shows through at the top and fades into the window's ground towards the foot.
        const Gdk::RGBA ground = tokenColor(ColorToken::surfaceBase);
        const auto stop = [&](float offset, double opacity) {
            GskColorStop made{offset, *ground.gobj()};
            made.color.alpha = static_cast<float>(ground.get_alpha() * opacity);
            return made;
        };
        const std::array stops{stop(0, 0), stop(static_cast<float>(Emphasis::floatingBarGroundStop),
                                                 Emphasis::floatingBarGround),
                               stop(1, 1)};
        const auto height = static_cast<float>(get_height());
        graphene_rect_t bounds;
        graphene_rect_init(&bounds, 0, 0, static_cast<float>(get_width()), height);
        const graphene_point_t top{0, 0};
        const graphene_point_t bottom{0, height};
        gtk_snapshot_append_linear_gradient(snapshot->gobj(), &bounds, &top, &bottom, stops.data(), stops.size());
    }
    for (const auto& slot : slots_) snapshot_child(*slot->widget, snapshot);
}

bool TriageBar::contains_vfunc(double, double) const { return false; }

}  // namespace velmo
