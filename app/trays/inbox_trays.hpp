#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/trays/tray_host.hpp"
#include "ui/triage/inbox_tray.hpp"

namespace velmo {

class InboxModel;

// The view of an open tray, made afresh each time a tray opens; none where the tray has no view.
using TrayContentMaker = std::function<std::unique_ptr<Gtk::Widget>(const std::shared_ptr<InboxModel>&, const InboxTray&)>;
// The views of the trays built so far: the remove-space tray, the icon, sender and account
// choosers, the triage trays (snooze, add to a space, failures), the space editor, what's new and
// the to-do tray; the others draw nothing yet.
[[nodiscard]] std::unique_ptr<Gtk::Widget> makeTrayContent(const std::shared_ptr<InboxModel>& model, const InboxTray& tray);

// The main window's trays: the inbox model's open tray beside its trigger, or the rows it was
// opened for, the to-do tray centred on its canvas (or the whole window). The tray's frame in the
// window is written to the model's `trayFrame`; a press beside it closes it, and the keyboard goes
// back where it was when it closes.
class InboxTrayPolicy : public TrayHostPolicy {
public:
    explicit InboxTrayPolicy(std::shared_ptr<InboxModel> model, TrayContentMaker makeContent = makeTrayContent);

    [[nodiscard]] Manner manner() const override;
    [[nodiscard]] std::vector<Subscription> observe(Calls calls) override;
    [[nodiscard]] bool hasOpenTray() const override;
    [[nodiscard]] Opened open() override;
    [[nodiscard]] std::optional<Rect> source(Gtk::Widget* content, Gtk::Widget& layer) const override;
    void beforeMeasure(Gtk::Widget& view, const Rect& source, Size host) override;
    [[nodiscard]] TrayPlacement::Placed place(const Rect& source, Size tray, Size host) const override;
    void placed(const Rect& frame) override;
    void dismiss() override;

private:
    [[nodiscard]] bool isTodoOpen() const;

    std::shared_ptr<InboxModel> model_;
    TrayContentMaker makeContent_;
};

// The main window's tray layer over the inbox model.
[[nodiscard]] std::unique_ptr<TrayHost> makeInboxTrayHost(std::shared_ptr<InboxModel> model,
                                                          TrayContentMaker makeContent = makeTrayContent);

}  // namespace velmo
