#pragma once
// The pieces the sidebar's views share: label shapes, spacers, tooltips and a hover hint that
// remembers what it publishes. Included only by app/window's sidebar sources.
#include <gtkmm/box.h>
#include <gtkmm/widget.h>

#include <memory>
#include <string>

#include "app/design/hover_hint.hpp"

namespace velmo::detail {

inline constexpr int kSidebarLabelHeight = 28;
inline constexpr int kSidebarLabelSpacing = 8;
inline constexpr int kSidebarSpacerWidth = 4;
inline constexpr int kSidebarRowGap = 2;
inline constexpr int kSidebarLeadingMarkWidth = 20;

// The least room between a name and what trails it.
inline void makeSidebarSpacer(Gtk::Box& spacer) {
    spacer.set_hexpand(true);
    spacer.set_size_request(kSidebarSpacerWidth, -1);
    spacer.set_can_target(false);
}

// A sidebar button and its label: the row's full width in the full form, the content's width,
// centred, in the compact one; at least a row high either way.
inline void shapeSidebarLabel(Gtk::Widget& button, Gtk::Widget& label, bool isCompact) {
    label.set_size_request(-1, kSidebarLabelHeight);
    label.set_hexpand(!isCompact);
    label.set_halign(isCompact ? Gtk::Align::CENTER : Gtk::Align::FILL);
    button.set_hexpand(!isCompact);
    button.set_halign(isCompact ? Gtk::Align::CENTER : Gtk::Align::FILL);
}

inline void setSidebarTooltip(Gtk::Widget& widget, const std::string& text) {
    if (text.empty()) {
        widget.set_has_tooltip(false);
    } else if (widget.get_tooltip_text().raw() != text) {
        widget.set_tooltip_text(text);
    }
}

// A hover hint that remembers what it was last given, so the view can say what it publishes.
struct PublishedHint {
    HoverHintContent content;
    bool isEnabled = false;
    std::unique_ptr<HoverHintSource> source;

    void show(Gtk::Widget& widget, const HoverHintContent& next, bool enabled) {
        if (!source) {
            source = hoverHint(widget, next, enabled);
        } else {
            if (next != content) source->setContent(next);
            if (enabled != isEnabled) source->setEnabled(enabled);
        }
        content = next;
        isEnabled = enabled;
    }
};

}  // namespace velmo::detail
