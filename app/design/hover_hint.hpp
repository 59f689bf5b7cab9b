#pragma once
#include <gdkmm/rectangle.h>
#include <glibmm/refptr.h>
#include <gtkmm/widget.h>
#include <sigc++/connection.h>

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
class InlineHintSource;

// Draws the one hover hint of a window over its content: applied once around the window's
// content. The label never takes the pointer, is hidden from assistive technologies and moves,
// shows and hides without animation. It keeps no state of its own: the hint is worked out again
// from its sources on every change of hover, layout or content, and after every layout of the
// window, so it follows a source that moves on its own (a scrolled list).
//
// It is also the window's layer for inline hints: their labels are drawn here, above all of the
// content, so a later sibling of their control cannot cover them. Each is still cut where a
// clipping view around its control (a scrolled list) cuts the control.
//
// Not the toolkit's tooltips: GTK 4.8 opens a tooltip only after a fixed hover delay, in a popup
// the toolkit places by the pointer, where the design's hint shows at once on its control's edge
// with a key cap. Plain tooltips stay where a control only needs a name on hover.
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

    // The nearest host among a widget's ancestors, if any.
    [[nodiscard]] static HoverHintHost* above(Gtk::Widget& widget);

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;
    void on_realize() override;
    void on_unrealize() override;

private:
    friend class HoverHintSource;
    friend class InlineHintSource;
    struct InlineLabel {
        InlineHintSource* source;
        Gdk::Rectangle placed;
    };

    void attach(HoverHintSource& source);
    void detach(HoverHintSource& source);
    void attachInline(InlineHintSource& source);
    void detachInline(InlineHintSource& source);
    void refresh();
    [[nodiscard]] HoverHintKey::Value collect(Gtk::Widget& widget) const;
    // Where the shown hover hint's source lies now, if it still publishes.
    [[nodiscard]] std::optional<Rect> shownAnchor();
    [[nodiscard]] Gdk::Rectangle hoverLabelBounds(int width) const;
    [[nodiscard]] std::optional<Gdk::Rectangle> inlineLabelBounds(InlineHintSource& source);
    // After each layout of the window: whether a shown label's source has moved since it was placed.
    [[nodiscard]] bool sourcesMoved();

    Gtk::Widget* content_ = nullptr;
    HintLabelView label_;
    std::vector<HoverHintSource*> sources_;
    std::vector<InlineLabel> inlineLabels_;
    HoverHintKey::Value shown_;
    sigc::connection afterLayout_;
    // A source that changes while the content is laid out (the sidebar taking its compact form
    // in the columns' layout) waits for the end of that layout: replacing the label then would
    // queue a new size for this host in the middle of its own allocation, which GTK loses, and the
    // host would be drawn without a current allocation.
    bool isAllocating_ = false;
    bool refreshesAfterLayout_ = false;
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
