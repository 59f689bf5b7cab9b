#include "app/design/hover_hint.hpp"

#include <gdkmm/frameclock.h>
#include <gtkmm/eventcontrollermotion.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/design/inline_hint.hpp"

namespace velmo {
namespace {

Gdk::Rectangle pixelBounds(Point origin, Size size) {
    return {static_cast<int>(std::lround(origin.x)), static_cast<int>(std::lround(origin.y)),
            static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(size.height))};
}

// The area in `host`'s coordinates that the views clipping `widget` leave visible, if any clips it.
std::optional<graphene_rect_t> clipAround(Gtk::Widget& widget, Gtk::Widget& host) {
    std::optional<graphene_rect_t> clip;
    for (Gtk::Widget* above = widget.get_parent(); above != nullptr && above != &host; above = above->get_parent()) {
        if (above->get_overflow() != Gtk::Overflow::HIDDEN) continue;
        graphene_rect_t bounds;
        if (!gtk_widget_compute_bounds(above->gobj(), host.gobj(), &bounds)) continue;
        if (clip) {
            graphene_rect_intersection(&*clip, &bounds, &*clip);
        } else {
            clip = bounds;
        }
    }
    return clip;
}

}  // namespace

HoverHintHost::HoverHintHost() : label_(HintLabel{}) {
    label_.set_parent(*this);
    label_.set_visible(false);
}

HoverHintHost::~HoverHintHost() {
    afterLayout_.disconnect();
    for (HoverHintSource* source : sources_) source->host_ = nullptr;
    for (const InlineLabel& entry : std::vector(inlineLabels_)) entry.source->leaveHost();
    setContent(nullptr);
    label_.unparent();
}

void HoverHintHost::setContent(Gtk::Widget* content) {
    if (content_ != nullptr) content_->unparent();
    content_ = content;
    // Before the label, so the label is drawn over the content.
    if (content_ != nullptr) content_->insert_before(*this, label_);
    queue_resize();
}

HoverHintHost* HoverHintHost::above(Gtk::Widget& widget) {
    HoverHintHost* host = nullptr;
    for (Gtk::Widget* above = widget.get_parent(); above != nullptr && host == nullptr; above = above->get_parent()) {
        host = dynamic_cast<HoverHintHost*>(above);
    }
    return host;
}

void HoverHintHost::attach(HoverHintSource& source) {
    if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void HoverHintHost::detach(HoverHintSource& source) {
    std::erase(sources_, &source);
    refresh();
}

void HoverHintHost::attachInline(InlineHintSource& source) {
    // Above the content and below the hover hint.
    source.labelView()->insert_before(*this, label_);
    inlineLabels_.push_back({&source, {}});
    queue_allocate();
}

void HoverHintHost::detachInline(InlineHintSource& source) {
    std::erase_if(inlineLabels_, [&](const InlineLabel& entry) { return entry.source == &source; });
    if (HintLabelView* label = source.labelView(); label != nullptr && label->get_parent() == this) label->unparent();
    queue_draw();
}

HoverHintKey::Value HoverHintHost::collect(Gtk::Widget& widget) const {
    HoverHintKey::Value value;
    for (HoverHintSource* source : sources_) {
        if (&source->widget() == &widget) HoverHintKey::reduce(value, source->published(const_cast<HoverHintHost&>(*this)));
    }
    for (Gtk::Widget* child = widget.get_first_child(); child != nullptr && !value; child = child->get_next_sibling()) {
        HoverHintKey::reduce(value, collect(*child));
    }
    return value;
}

void HoverHintHost::refresh() {
    if (isAllocating_) {
        refreshesAfterLayout_ = true;
        return;
    }
    // Only a hovered, enabled source publishes. Between several, tree order decides: the first
    // that publishes wins. The window's whole tree is walked only then, since a refresh comes with
    // every change of any source's content (each count of the sidebar, say).
    HoverHintSource* publishing = nullptr;
    bool several = false;
    for (HoverHintSource* source : sources_) {
        if (!source->isHovered_ || !source->isEnabled_) continue;
        several = publishing != nullptr;
        publishing = source;
        if (several) break;
    }
    HoverHintKey::Value next;
    if (content_ != nullptr && several) {
        next = collect(*content_);
    } else if (content_ != nullptr && publishing != nullptr &&
               (&publishing->widget() == content_ ||
                gtk_widget_is_ancestor(publishing->widget().gobj(), content_->gobj()))) {
        next = publishing->published(*this);
    }
    if (next == shown_) return;
    shown_ = std::move(next);
    if (shown_) label_.setLabel({shown_->content.title, shown_->content.detail, shown_->content.key, std::nullopt});
    label_.set_visible(shown_.has_value());
    queue_allocate();
}

Gtk::SizeRequestMode HoverHintHost::get_request_mode_vfunc() const {
    return content_ != nullptr ? content_->get_request_mode() : Gtk::SizeRequestMode::CONSTANT_SIZE;
}

void HoverHintHost::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                                  int& minimumBaseline, int& naturalBaseline) const {
    minimum = natural = 0;
    minimumBaseline = naturalBaseline = -1;
    if (content_ != nullptr) content_->measure(orientation, forSize, minimum, natural, minimumBaseline, naturalBaseline);
}

std::optional<Rect> HoverHintHost::shownAnchor() {
    for (HoverHintSource* source : sources_) {
        if (auto hint = source->published(*this); hint && hint->content == shown_->content) return hint->anchor;
    }
    return std::nullopt;
}

Gdk::Rectangle HoverHintHost::hoverLabelBounds(int width) const {
    const Size label{static_cast<double>(label_.naturalWidth()), HintLabel::height};
    return pixelBounds(HoverHintPlacement::origin(shown_->anchor, shown_->content.edge, label, width), label);
}

std::optional<Gdk::Rectangle> HoverHintHost::inlineLabelBounds(InlineHintSource& source) {
    graphene_rect_t bounds;
    if (!gtk_widget_compute_bounds(source.gobj(), gobj(), &bounds)) return std::nullopt;
    const Size label{static_cast<double>(source.labelView()->naturalWidth()), HintLabel::height};
    const Point origin = InlineHintPlacement::origin(source.edge(), {bounds.size.width, bounds.size.height}, label);
    return pixelBounds({bounds.origin.x + origin.x, bounds.origin.y + origin.y}, label);
}

bool HoverHintHost::sourcesMoved() {
    if (shown_) {
        if (const auto anchor = shownAnchor(); anchor && *anchor != shown_->anchor) return true;
    }
    return std::any_of(inlineLabels_.begin(), inlineLabels_.end(), [this](const InlineLabel& entry) {
        const auto bounds = inlineLabelBounds(*entry.source);
        return bounds && !(*bounds == entry.placed);
    });
}

void HoverHintHost::size_allocate_vfunc(int width, int height, int baseline) {
    isAllocating_ = true;
    if (content_ != nullptr) content_->size_allocate(Gtk::Allocation(0, 0, width, height), baseline);
    isAllocating_ = false;
    if (shown_) {
        if (const auto anchor = shownAnchor()) shown_->anchor = *anchor;
        label_.size_allocate(hoverLabelBounds(width), -1);
    }
    for (InlineLabel& entry : inlineLabels_) {
        if (const auto bounds = inlineLabelBounds(*entry.source)) {
            entry.source->labelView()->size_allocate(*bounds, -1);
            entry.placed = *bounds;
        }
    }
}

void HoverHintHost::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    if (content_ != nullptr) snapshot_child(*content_, snapshot);
    for (const InlineLabel& entry : inlineLabels_) {
        const auto clip = clipAround(*entry.source, *this);
        if (clip) gtk_snapshot_push_clip(snapshot->gobj(), &*clip);
        snapshot_child(*entry.source->labelView(), snapshot);
        if (clip) gtk_snapshot_pop(snapshot->gobj());
    }
    snapshot_child(label_, snapshot);
}

void HoverHintHost::on_realize() {
    Gtk::Widget::on_realize();
    // A source moves without this host being laid out again when a view between them lays out
    // alone (a scrolled list): every layout of the window is checked once it is done, and a moved
    // source has its label placed again within the same frame.
    afterLayout_ = get_frame_clock()->signal_layout().connect(
        [this] {
            // GTK loses a resize queued on this host while an ancestor is in its own allocation (a
            // row's hint that changes while the list lays out), and would draw the host without a
            // current allocation: each layout of the window ends with the host allocated again
            // where it stands, which GTK passes over at once when its allocation is current.
            if (get_mapped()) size_allocate(get_allocation(), get_allocated_baseline());
            if (std::exchange(refreshesAfterLayout_, false)) {
                refresh();
            } else if (sourcesMoved()) {
                queue_allocate();
            }
        },
        true);
}

void HoverHintHost::on_unrealize() {
    afterLayout_.disconnect();
    Gtk::Widget::on_unrealize();
}

HoverHintSource::HoverHintSource(Gtk::Widget& widget, HoverHintContent content, bool isEnabled)
    : widget_(widget), content_(std::move(content)), isEnabled_(isEnabled), motion_(Gtk::EventControllerMotion::create()) {
    motion_->signal_enter().connect([this](double, double) {
        isHovered_ = true;
        changed();
    });
    motion_->signal_leave().connect([this] {
        isHovered_ = false;
        changed();
    });
    widget_.add_controller(motion_);
}

HoverHintSource::~HoverHintSource() {
    widget_.remove_controller(motion_);
    if (host_ != nullptr) host_->detach(*this);
}

void HoverHintSource::setEnabled(bool isEnabled) {
    if (isEnabled_ == isEnabled) return;
    isEnabled_ = isEnabled;
    changed();
}

void HoverHintSource::setContent(HoverHintContent content) {
    content_ = std::move(content);
    changed();
}

HoverHintKey::Value HoverHintSource::published(Gtk::Widget& host) const {
    if (!isHovered_ || !isEnabled_) return std::nullopt;
    graphene_rect_t bounds;
    if (!gtk_widget_compute_bounds(widget_.gobj(), host.gobj(), &bounds)) return std::nullopt;
    return HoverHintKey::Hint{content_,
                              Rect{{bounds.origin.x, bounds.origin.y}, {bounds.size.width, bounds.size.height}}};
}

void HoverHintSource::changed() {
    // The host is looked up again each time: the source may have moved to another window.
    HoverHintHost* host = HoverHintHost::above(widget_);
    if (host != host_) {
        if (host_ != nullptr) host_->detach(*this);
        host_ = host;
    }
    if (host_ == nullptr) return;
    host_->attach(*this);
    host_->refresh();
}

std::unique_ptr<HoverHintSource> hoverHint(Gtk::Widget& widget, HoverHintContent content, bool isEnabled) {
    return std::make_unique<HoverHintSource>(widget, std::move(content), isEnabled);
}

void revealed(Gtk::Widget& widget, bool isRevealed) {
    widget.set_opacity(isRevealed ? 1.0 : 0.0);
    widget.set_can_target(isRevealed);
}

}  // namespace velmo
