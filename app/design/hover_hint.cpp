#include "app/design/hover_hint.hpp"

#include <gtkmm/eventcontrollermotion.h>

#include <algorithm>

namespace velmo {

HoverHintHost::HoverHintHost() : label_(HintLabel{}) {
    label_.set_parent(*this);
    label_.set_visible(false);
}

HoverHintHost::~HoverHintHost() {
    for (HoverHintSource* source : sources_) source->host_ = nullptr;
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

void HoverHintHost::attach(HoverHintSource& source) {
    if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void HoverHintHost::detach(HoverHintSource& source) {
    std::erase(sources_, &source);
    refresh();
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
    // Sources are visited in tree order, so the first that publishes wins.
    HoverHintKey::Value next = content_ != nullptr ? collect(*content_) : std::nullopt;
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

void HoverHintHost::size_allocate_vfunc(int width, int height, int baseline) {
    if (content_ != nullptr) content_->size_allocate(Gtk::Allocation(0, 0, width, height), baseline);
    if (!shown_) return;
    // The source may have moved with this layout.
    for (HoverHintSource* source : sources_) {
        if (auto hint = source->published(*this); hint && hint->content == shown_->content) shown_->anchor = hint->anchor;
    }
    int minimum = 0;
    int labelWidth = 0;
    int minimumBaseline = -1;
    int naturalBaseline = -1;
    label_.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, labelWidth, minimumBaseline, naturalBaseline);
    const Size label{static_cast<double>(labelWidth), HintLabel::height};
    const Point origin = HoverHintPlacement::origin(shown_->anchor, shown_->content.edge, label, width);
    label_.size_allocate(Gtk::Allocation(static_cast<int>(origin.x), static_cast<int>(origin.y), labelWidth,
                                         static_cast<int>(HintLabel::height)),
                         -1);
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
    HoverHintHost* host = nullptr;
    for (Gtk::Widget* above = widget_.get_parent(); above != nullptr && host == nullptr; above = above->get_parent()) {
        host = dynamic_cast<HoverHintHost*>(above);
    }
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
