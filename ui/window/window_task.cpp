#include "ui/window/window_task.hpp"

#include "ui/composer/composer_model.hpp"
#include "ui/debug/jump_timer.hpp"
#include "ui/inbox/account_quick_switch.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/palette/command_palette_model.hpp"
#include "ui/reading/thread_pane_model.hpp"
#include "ui/session/window_state.hpp"
#include "ui/settings/settings_model.hpp"

namespace velmo {
namespace {

// The settings' side of one generation: each link is made at once and again at every change of
// what it reads.
std::vector<Subscription> linkSettings(const WindowTaskLinks& links) {
    std::vector<Subscription> subscriptions;
    const std::shared_ptr<SettingsModel>& settings = links.settings;
    const std::weak_ptr<SettingsModel> weakSettings = settings;
    const std::weak_ptr<InboxModel> weakModel = links.model;
    const auto follow = [&](auto& field, const std::function<void()>& link) {
        link();
        subscriptions.push_back(field.subscribe(link));
    };
    if (links.model) {
        const auto images = [weakSettings, weakModel] {
            const auto held = weakSettings.lock();
            const auto model = weakModel.lock();
            if (!held || !model) return;
            model->threadPane->loadsAllRemoteImages.set(held->loadsRemoteImages());
            model->threadPane->allowedImageSenders.set(held->remoteImagePermissions());
        };
        follow(settings->device(), images);
        const auto accounts = [weakSettings, weakModel] {
            const auto held = weakSettings.lock();
            const auto model = weakModel.lock();
            if (!held || !model) return;
            held->update(model->sidebar->accounts, model->sidebar->spaces);
        };
        follow(links.model->sidebar, accounts);
        const auto names = [weakSettings, weakModel] {
            const auto held = weakSettings.lock();
            const auto model = weakModel.lock();
            if (held && model) model->accountNames.set(held->accountNamesByID());
        };
        follow(settings->synced(), names);
        subscriptions.push_back(settings->accounts().subscribe(names));
    }
    if (links.composer) {
        const std::weak_ptr<ComposerModel> weakComposer = links.composer;
        const auto aliases = [weakSettings, weakComposer] {
            const auto held = weakSettings.lock();
            const auto composer = weakComposer.lock();
            if (held && composer) held->updateAliases(composer->senders.get());
        };
        follow(links.composer->senders, aliases);
        subscriptions.push_back(settings->accounts().subscribe(aliases));
    }
    return subscriptions;
}

}  // namespace

std::vector<Subscription> runWindowTask(const WindowTaskLinks& links, WindowState& state) {
    std::vector<Subscription> subscriptions;
    if (links.quickSwitch) links.quickSwitch->announce = links.announce;
    if (links.palette) {
        links.palette->announce = links.announce;
        links.palette->onChange = [jumps = links.jumps] {
            // The jump timer ends the interval at its next idle point after the change.
            if (jumps && jumps->openKind()) jumps->markApplied();
        };
    }
    if (links.settings) {
        if (links.generation == 0) {
            const DeviceSettings& device = links.settings->device().get();
            state.setSidebarPreference(device.sidebar);
            state.setColumns(device.columns);
        }
        // A failed save keeps the layout in use and shows the settings' save failure; the next
        // commit tries again.
        state.onCommit = [weak = std::weak_ptr<SettingsModel>(links.settings)](
                             std::optional<WindowLayout::Sidebar> sidebar, const WindowLayout::ColumnWidths& columns) {
            if (const auto settings = weak.lock()) settings->setWindowLayout(sidebar, columns);
        };
        links.settings->setAnnounce(links.announce);
        subscriptions = linkSettings(links);
    } else {
        state.onCommit = nullptr;
    }
    if (links.wireSearch) links.wireSearch();
    if (!links.model) return subscriptions;
    links.model->announce = links.announce;
    links.model->whatsNew.set(links.whatsNew);
    links.model->start();
    if (links.generation == 0 && links.openWhatsNewIfAsked) links.openWhatsNewIfAsked();
    return subscriptions;
}

}  // namespace velmo
