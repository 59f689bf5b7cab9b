/*
 * Supplies the composer's side of a general tray host: the model's `tray` value decides which
 * panel exists, and the marks in the content decide where it stands. The host is told of changes
 * through `observe`, builds a panel with `open`, and gets its position from `source` and `place`.
 * Nothing about the open tray is stored here; each answer is read from the model when asked.
 */
#include "app/composer/composer_trays.hpp"

#include "app/composer/composer_anchor_marks.hpp"
#include "app/trays/tray_panel.hpp"
#include "app/trays/tray_triggers.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/composer/composer_tray_placement.hpp"

namespace velmo {
namespace {

// Null passes through both casts, so no view, a view that is no `TrayPanel` and a panel with other
// content all give null.
ComposerTrayContent* contentOf(Gtk::Widget* view) {
    auto* panel = dynamic_cast<TrayPanel*>(view);
    return panel != nullptr ? dynamic_cast<ComposerTrayContent*>(&panel->content()) : nullptr;
}

}  // namespace

ComposerTrayPolicy::ComposerTrayPolicy(std::shared_ptr<ComposerModel> model, RewriteTrayMaker makeRewrite)
    : model_(std::move(model)), makeRewrite_(std::move(makeRewrite)) {}

TrayHostPolicy::Manner ComposerTrayPolicy::manner() const { return {.switchingPlaysRemoval = true}; }

std::vector<Subscription> ComposerTrayPolicy::observe(Calls calls) {
    std::vector<Subscription> subscriptions;
    subscriptions.push_back(model_->tray.subscribe(std::move(calls.trayChanged)));
    return subscriptions;
}

bool ComposerTrayPolicy::hasOpenTray() const { return model_->tray.get().has_value(); }

// Needs an open tray, since the optional is dereferenced unchecked; `hasOpenTray` tells. `isOpen`
// compares with its own copy of the value: after a switch from `from` to `remindMe` the first
// panel's `isOpen` is false although a tray is open. It also captures `this`, so it must not be
// called after the policy is gone.
TrayHostPolicy::Opened ComposerTrayPolicy::open() {
    const ComposerTray tray = *model_->tray.get();
    return {.view = makeComposerTrayPanel(model_, tray, makeRewrite_),
            .isOpen = [this, tray] { return model_->tray.get() == tray; },
            .isPassive = std::holds_alternative<ComposerTray::Suggestions>(tray.value)};
}

std::optional<Rect> ComposerTrayPolicy::source(Gtk::Widget* content, Gtk::Widget& layer) const {
    const std::optional<ComposerTray>& open = model_->tray.get();
    if (!open || content == nullptr) return std::nullopt;
    // Collected anew on each call, so marks added or removed since the last one count. The local
    // must stay alive while `anchor`, obtained from it, is dereferenced.
    const auto anchors = collectComposerAnchors(*content);
    Gtk::Widget* const* anchor = anchors.anchorFor(*open);
    if (anchor == nullptr) return std::nullopt;
    return anchorBounds(**anchor, layer);
}

TrayPlacement::Placed ComposerTrayPolicy::place(const Rect& source, Size tray, Size host) const {
    const auto placed = ComposerTrayPlacement::place(source, tray, host);
    return {placed.origin, placed.transitionAnchor};
}

void ComposerTrayPolicy::dismiss() { (void)model_->dismiss(); }

// False both when the view holds no composer content and when the content does not take the
// keyboard.
bool ComposerTrayPolicy::focusInside(Gtk::Widget& view) {
    ComposerTrayContent* content = contentOf(&view);
    return content != nullptr && content->takeKeyboard();
}

std::unique_ptr<TrayHost> makeComposerTrayHost(std::shared_ptr<ComposerModel> model, RewriteTrayMaker makeRewrite) {
    return std::make_unique<TrayHost>(std::make_unique<ComposerTrayPolicy>(std::move(model), std::move(makeRewrite)));
}

ComposerTrayContent* composerTrayContent(const TrayHost& host) noexcept {
    return contentOf(host.trayView());
}

}  // namespace velmo
