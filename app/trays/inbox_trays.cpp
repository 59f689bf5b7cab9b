/*
 * Connects the inbox model's open tray to the generic tray host. The host subscribes through the
 * policy, asks for the open tray's view, then for a source rectangle, a placement and finally
 * hands back the frame. The model holds the state throughout: closing a tray goes to the model and
 * comes back as a change of its `tray` value, not as a direct call to the host.
 */
#include "app/trays/inbox_trays.hpp"

#include "app/gtk/keyboard_form.hpp"
#include "app/trays/confirm_tray.hpp"
#include "app/trays/space_editor_tray.hpp"
#include "app/trays/todo_tray.hpp"
#include "app/trays/tray_content.hpp"
#include "app/trays/tray_room_reader.hpp"
#include "app/trays/tray_triggers.hpp"
#include "app/trays/triage_tray.hpp"
#include "app/trays/whats_new_tray.hpp"
#include "ui/inbox/inbox_model.hpp"

namespace velmo {

std::unique_ptr<Gtk::Widget> makeTrayContent(const std::shared_ptr<InboxModel>& model, const InboxTray& tray) {
    if (const auto* removal = std::get_if<InboxTray::RemoveSpace>(&tray.value)) {
        return std::make_unique<RemoveSpaceTray>(model, removal->spaceID);
    }
    // Each maker answers null for a tray that is not its own, so the first view made wins and a
    // tray that none of them knows ends as null.
    if (auto chooser = makeChooserTrayContent(model, tray)) return chooser;
    if (auto triage = makeTriageTray(model, tray)) return triage;
    if (auto editor = makeSpaceEditorTrayContent(model, tray)) return editor;
    if (auto news = makeWhatsNewTray(model, tray)) return news;
    if (auto todo = makeTodoTray(model, tray)) return todo;
    return nullptr;
}

InboxTrayPolicy::InboxTrayPolicy(std::shared_ptr<InboxModel> model, TrayContentMaker makeContent)
    : model_(std::move(model)), makeContent_(std::move(makeContent)) {}

TrayHostPolicy::Manner InboxTrayPolicy::manner() const { return {.returnsFocus = true}; }

std::vector<Subscription> InboxTrayPolicy::observe(Calls calls) {
    // Only the open tray and the rows' rectangle decide the layer: typing into a tray's field
    // changes neither.
    std::vector<Subscription> subscriptions;
    // `calls` is taken by value, so each callback can be moved into its own subscription.
    // `trayFrame` is not observed, so writing it in placed() does not call back here.
    subscriptions.push_back(model_->trays.tray.subscribe(std::move(calls.trayChanged)));
    subscriptions.push_back(model_->trays.trayOrigin.subscribe(std::move(calls.moved)));
    return subscriptions;
}

bool InboxTrayPolicy::hasOpenTray() const { return model_->trays.tray.get().has_value(); }

bool InboxTrayPolicy::isTodoOpen() const {
    const std::optional<InboxTray>& open = model_->trays.tray.get();
    return open && std::holds_alternative<InboxTray::Todo>(open->value);
}

// Needs an open tray: the optional is dereferenced unchecked, so hasOpenTray() must hold first.
// The tray is copied, and `isOpen` compares that copy with the model's present value, so it turns
// false when the tray closes and also when a different one replaces it. It captures `this`, so it
// must not outlive the policy.
TrayHostPolicy::Opened InboxTrayPolicy::open() {
    const InboxTray tray = *model_->trays.tray.get();
    return {.view = makeContent_(model_, tray), .isOpen = [this, tray] { return model_->trays.tray.get() == tray; }};
}

std::optional<Rect> InboxTrayPolicy::source(Gtk::Widget* content, Gtk::Widget& layer) const {
    const std::optional<InboxTray>& open = model_->trays.tray.get();
    if (!open) return std::nullopt;
    // Without content there are no anchors, which leaves the whole layer for the to-do tray and
    // the model's origin for the others.
    const auto anchors = content != nullptr ? collectTrayAnchors(*content) : TrayAnchorsOf<Gtk::Widget*>{};
    if (isTodoOpen()) {
        if (anchors.canvas) {
            if (const auto bounds = anchorBounds(**anchors.canvas, layer)) return bounds;
        }
        return Rect{{0, 0}, {static_cast<double>(layer.get_width()), static_cast<double>(layer.get_height())}};
    }
    // The rows' rectangle goes before the trigger: a tray opened for rows belongs beside them even
    // if a button for the same tray is on screen.
    if (const auto& origin = model_->trays.trayOrigin.get()) return origin;
    if (Gtk::Widget* const* trigger = anchors.triggerOf(*open)) return anchorBounds(**trigger, layer);
    return std::nullopt;
}

void InboxTrayPolicy::beforeMeasure(Gtk::Widget& view, const Rect& source, Size host) {
    if (isTodoOpen()) return;
    // The room has to be known before measuring, since the view may size itself by it. Views that
    // are not a TrayRoomReader are left alone.
    if (auto* reader = dynamic_cast<TrayRoomReader*>(&view)) reader->setRoomBelow(TrayPlacement::roomBelow(source, host.height));
}

TrayPlacement::Placed InboxTrayPolicy::place(const Rect& source, Size tray, Size host) const {
    return isTodoOpen() ? TrayPlacement::todo(source, tray, host) : TrayPlacement::anchored(source, tray, host);
}

void InboxTrayPolicy::placed(const Rect& frame) { model_->trays.trayFrame = frame; }

void InboxTrayPolicy::dismiss() { model_->trays.closeTray(); }

std::unique_ptr<TrayHost> makeInboxTrayHost(std::shared_ptr<InboxModel> model, TrayContentMaker makeContent) {
    auto host = std::make_unique<TrayHost>(std::make_unique<InboxTrayPolicy>(std::move(model), std::move(makeContent)));
    markTrayLayer(*host);
    return host;
}

}  // namespace velmo
