#pragma once
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/trays/tray_panel.hpp"
#include "platform/url/url.hpp"
#include "ui/observation/observer_list.hpp"
#include "ui/triage/inbox_tray.hpp"

namespace velmo {

class ControlButton;
class InboxModel;
class KeyHint;
class UrlOpener;

// The what's-new tray, 340 wide: the model's serif title, up to five note rows (a note's key as a
// chip after a gap of at least 8), and a footer with "All changes", which opens the journal of
// changes in the browser, and the "Esc" cap. It has no close control of its own: it leaves like
// every tray. Reads the inbox model's `whatsNew` afresh whenever it or its lines change. Main
// thread only.
class WhatsNewTray : public TrayPanel {
public:
    static constexpr double width = 340;

    // `journal` none (or no opener) leaves "All changes" out.
    WhatsNewTray(std::shared_ptr<InboxModel> model, std::shared_ptr<UrlOpener> opener, std::optional<Url> journal);
    ~WhatsNewTray() override;
    WhatsNewTray(const WhatsNewTray&) = delete;
    WhatsNewTray& operator=(const WhatsNewTray&) = delete;

    [[nodiscard]] Gtk::Label& title() noexcept { return title_; }
    [[nodiscard]] const std::vector<std::unique_ptr<Gtk::Box>>& rows() const noexcept { return rows_; }
    // None without a journal.
    [[nodiscard]] ControlButton* allChanges() noexcept { return allChanges_.get(); }

    // The build's journal address, when it is an http or https one.
    [[nodiscard]] static std::optional<Url> journalURL();

private:
    Gtk::Box& column();
    void refresh();

    std::shared_ptr<InboxModel> model_;
    std::shared_ptr<UrlOpener> opener_;
    std::optional<Url> journal_;
    Gtk::Label title_;
    Gtk::Box rowsBox_{Gtk::Orientation::VERTICAL, 0};
    std::vector<std::unique_ptr<Gtk::Box>> rows_;
    std::vector<std::unique_ptr<Gtk::Widget>> rowParts_;
    Gtk::Box footer_{Gtk::Orientation::HORIZONTAL, 8};
    std::unique_ptr<ControlButton> allChanges_;
    Gtk::Box footerSpacer_;
    std::unique_ptr<KeyHint> escape_;
    std::vector<Subscription> subscriptions_;
    Subscription lines_;
};

// The what's-new tray for the tray host, opening the journal through the desktop's browser; none
// for the other trays.
[[nodiscard]] std::unique_ptr<Gtk::Widget> makeWhatsNewTray(const std::shared_ptr<InboxModel>& model,
                                                            const InboxTray& tray);

}  // namespace velmo
