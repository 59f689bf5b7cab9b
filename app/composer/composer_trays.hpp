#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "app/composer/composer_tray_content.hpp"
#include "app/trays/tray_host.hpp"

namespace velmo {

class ComposerModel;

// The composer's trays, beside the control marked as their anchor (`composerAnchor`), placed by
// `ComposerTrayPlacement` and kept inside the window; a tray whose control is not on screen is not
// drawn. A press beside a drawn tray only dismisses it, except beside the suggestions, which are
// passive: presses reach the composer. The tray value is the panel's identity: another value
// replaces it, the old panel leaving as a closing one does. The time field takes the keyboard
// when its tray opens, any other tray but the suggestions its panel, so its title is read.
class ComposerTrayPolicy : public TrayHostPolicy {
public:
    ComposerTrayPolicy(std::shared_ptr<ComposerModel> model, RewriteTrayMaker makeRewrite);

    [[nodiscard]] Manner manner() const override;
    [[nodiscard]] std::vector<Subscription> observe(Calls calls) override;
    [[nodiscard]] bool hasOpenTray() const override;
    [[nodiscard]] Opened open() override;
    [[nodiscard]] std::optional<Rect> source(Gtk::Widget* content, Gtk::Widget& layer) const override;
    [[nodiscard]] TrayPlacement::Placed place(const Rect& source, Size tray, Size host) const override;
    void dismiss() override;
    [[nodiscard]] bool focusInside(Gtk::Widget& view) override;

private:
    std::shared_ptr<ComposerModel> model_;
    RewriteTrayMaker makeRewrite_;
};

// The composer's tray layer, stacked over the inbox's.
[[nodiscard]] std::unique_ptr<TrayHost> makeComposerTrayHost(std::shared_ptr<ComposerModel> model,
                                                             RewriteTrayMaker makeRewrite = {});
// The open tray's content in a composer tray host; none when no tray is open.
[[nodiscard]] ComposerTrayContent* composerTrayContent(const TrayHost& host) noexcept;

}  // namespace velmo
