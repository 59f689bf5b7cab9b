#pragma once
#include <glibmm/refptr.h>
#include <gtkmm/widget.h>

#include <memory>
#include <optional>
#include <vector>

#include "app/design/hint_label_view.hpp"
#include "ui/design/hint_label.hpp"

namespace Gtk {
class EventControllerMotion;
}

namespace velmo {

class HoverHintSource;

// Draws the one hover hint of a window over its content: applied once around the window's
// content. The label never takes the pointer, is hidden from assistive technologies and moves,
// shows and hides without animation. It keeps no state of its own: the hint is worked out again
// from its sources on every change of hover, layout or content.
class HoverHintHost : public Gtk::Widget {
public:
    HoverHintHost();
    ~HoverHintHost() override;
    HoverHintHost(const HoverHintHost&) = delete;
    HoverHintHost& operator=(const HoverHintHost&) = delete;

    // The content stays the caller's and must outlive the host or be taken out first.
    void setContent(Gtk::Widget* content);
    // The hint drawn now, with its source's bounds in the host's coordinates.
    [[nodiscard]] const HoverHintKey::Value& shown() const noexcept { return shown_; }
    [[nodiscard]] HintLabelView& labelView() noexcept { return label_; }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;

private:
    friend class HoverHintSource;
    void attach(HoverHintSource& source);
    void detach(HoverHintSource& source);
    void refresh();
    [[nodiscard]] HoverHintKey::Value collect(Gtk::Widget& widget) const;

    Gtk::Widget* content_ = nullptr;
    HintLabelView label_;
    std::vector<HoverHintSource*> sources_;
    HoverHintKey::Value shown_;
};

// Marks a widget as a hover-hint source. It tracks the pointer whether or not it is enabled, so
// enabling it while the pointer rests on it shows the hint at once. A source with no host among
// its ancestors publishes into nothing.
class HoverHintSource {
public:
    HoverHintSource(Gtk::Widget& widget, HoverHintContent content, bool isEnabled);
    ~HoverHintSource();
    HoverHintSource(const HoverHintSource&) = delete;
    HoverHintSource& operator=(const HoverHintSource&) = delete;

    void setEnabled(bool isEnabled);
    void setContent(HoverHintContent content);
    [[nodiscard]] bool isHovered() const noexcept { return isHovered_; }
    [[nodiscard]] Gtk::Widget& widget() const noexcept { return widget_; }
    // The hint this source publishes, its bounds in `host`'s coordinates; none unless hovered
    // and enabled.
    [[nodiscard]] HoverHintKey::Value published(Gtk::Widget& host) const;

private:
    friend class HoverHintHost;
    void changed();

    Gtk::Widget& widget_;
    HoverHintContent content_;
    bool isEnabled_;
    bool isHovered_ = false;
    Glib::RefPtr<Gtk::EventControllerMotion> motion_;
    HoverHintHost* host_ = nullptr;
};

[[nodiscard]] std::unique_ptr<HoverHintSource> hoverHint(Gtk::Widget& widget, HoverHintContent content,
                                                         bool isEnabled = true);

// Shows a view (opacity 1, takes clicks) or hides it (opacity 0, clicks pass to what lies
// beneath) while it keeps its place in the layout.
void revealed(Gtk::Widget& widget, bool isRevealed);

}  // namespace velmo
