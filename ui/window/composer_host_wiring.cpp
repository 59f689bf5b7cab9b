#include "ui/window/composer_host_wiring.hpp"

#include <optional>
#include <utility>
#include <variant>

#include "ui/composer/composer_model.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/palette/command_registry.hpp"
#include "ui/session/app_session.hpp"
#include "ui/settings/settings_model.hpp"
#include "ui/window/composer_commands.hpp"
#include "ui/window/composer_keys.hpp"
#include "ui/writinghelp/writing_help_model.hpp"

namespace velmo {
namespace {

void takeSidebar(const InboxModel& inbox, ComposerModel& composer) {
    const auto& snapshot = inbox.sidebar.get();
    composer.accounts.set(snapshot.accounts);
    composer.isOffline.set(snapshot.showsOffline());
    // An account that fails or signs out changes what the pill says of its mail.
    composer.outbox.followAnnouncedSend();
}

// New mail starts from the account or space the user is looking at; all mail names neither.
void takePlace(const InboxModel& inbox, ComposerModel& composer) {
    const Place place = inbox.currentPlace();
    std::optional<std::string> account;
    std::optional<SpaceSummary> space;
    if (const auto* shown = std::get_if<Place::Account>(&place.value)) account = shown->id;
    if (const auto* shown = std::get_if<Place::Space>(&place.value)) {
        for (const auto& listed : inbox.sidebar.get().spaces) {
            if (listed.id == shown->id) space = listed;
        }
    }
    composer.preferredAccountID.set(std::move(account));
    composer.selectedSpace.set(std::move(space));
}

std::optional<std::string> noticeID(const InboxModel& inbox) {
    const auto& notice = inbox.triageModel.undoNotice.get();
    if (!notice) return std::nullopt;
    return notice->receipt.id;
}

}  // namespace

std::vector<Subscription> ComposerHostWiring::follow(InboxModel& inbox, const std::shared_ptr<ComposerModel>& composer) {
    std::vector<Subscription> subscriptions;
    takeSidebar(inbox, *composer);
    takePlace(inbox, *composer);
    std::weak_ptr<ComposerModel> weakComposer = composer;
    // The inbox outlives the subscriptions, which its window's content holds.
    InboxModel* followed = &inbox;
    subscriptions.push_back(inbox.sidebar.subscribe([followed, weakComposer] {
        if (const auto held = weakComposer.lock()) {
            takeSidebar(*followed, *held);
            takePlace(*followed, *held);  // a space's summary comes from the sidebar
        }
    }));
    subscriptions.push_back(inbox.query.subscribe([followed, weakComposer] {
        if (const auto held = weakComposer.lock()) takePlace(*followed, *held);
    }));
    // Not at start: only a notice shown from now on makes the inbox's action the newest.
    auto lastNotice = std::make_shared<std::optional<std::string>>(noticeID(inbox));
    subscriptions.push_back(inbox.triageModel.undoNotice.subscribe([followed, weakComposer, lastNotice] {
        auto id = noticeID(*followed);
        if (id == *lastNotice) return;
        *lastNotice = id;
        if (const auto held = weakComposer.lock(); held && id) held->outbox.clearLastSend();
    }));
    // A mail that opens takes the keyboard from the inbox's open tray, as a click beside it would:
    // the tray must not take the Return typed into the mail.
    subscriptions.push_back(composer->isOpening.subscribe([followed, weakComposer] {
        const auto held = weakComposer.lock();
        if (held && held->isOpening.get()) followed->trays.closeTray();
    }));
    subscriptions.push_back(ComposerKeys::bindCommands(inbox, composer));
    return subscriptions;
}

void ComposerHostWiring::wire(const std::shared_ptr<ComposerModel>& composer, const std::shared_ptr<InboxModel>& inbox,
                              const std::weak_ptr<AppSession>& session, std::function<void(std::string)> announce) {
    composer->announce = std::move(announce);
    std::weak_ptr<InboxModel> weakInbox = inbox;
    composer->showNotice = [weakInbox](std::string text) {
        if (const auto held = weakInbox.lock()) held->triageModel.showActionNotice(text);
    };
    // Ctrl+Z after a send undoes the send, not the inbox action before it.
    composer->onSend = [weakInbox] {
        if (const auto held = weakInbox.lock()) held->triageModel.clearUndoNotice();
    };
    composer->revealThread = [weakInbox](ThreadID thread) {
        if (const auto held = weakInbox.lock()) held->revealThread(thread);
    };
    if (const auto held = session.lock()) {
        composer->writingHelp.set(held->makeWritingHelpModel());
        const std::weak_ptr<SettingsModel> settings = held->settings();
        composer->offersWritingHelp = [settings] {
            const auto shown = settings.lock();
            return shown && shown->isWritingHelpEnabled();
        };
        // After the writing help, whose tone lookup it sets too.
        held->wireDictation(composer);
        held->commandRegistry()->registerProvider("composer", ComposerCommands::provider(session));
    }
    composer->start();
}

}  // namespace velmo
