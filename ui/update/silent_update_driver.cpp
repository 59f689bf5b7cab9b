/*
 * Stands in for a user in front of the update engine, turning its calls into immediate answers and
 * events that go out through send. A ready update is the exception: the engine's reply is packed
 * into the Ready event and stays unanswered until the receiver runs it. showUpdateFound also keeps
 * the display version for showReadyToInstallAndRelaunch, which is given none, so it has to come
 * first.
 */
#include "ui/update/silent_update_driver.hpp"

namespace velmo {

void SilentUpdateDriver::send(UpdateEvent::Value event) const {
    if (report) report(UpdateEvent{std::move(event)});
}

void SilentUpdateDriver::showUpdatePermissionRequest(std::function<void(UpdatePermission)> reply) {
    reply(UpdatePermission{.automaticChecks = true, .sendsSystemProfile = false});
}

void SilentUpdateDriver::showUserInitiatedUpdateCheck(std::function<void()>) { send(UpdateEvent::Checking{}); }

void SilentUpdateDriver::showUpdateFound(UpdateItem item, UpdateStage stage, std::function<void(UpdateChoice)> reply) {
    // There is nothing to install here, so the user hears of nothing new and foundVersion keeps
    // its earlier value.
    if (item.informationOnly) {
        reply(UpdateChoice::dismiss);
        send(UpdateEvent::NothingNew{});
        return;
    }
    foundVersion = item.displayVersion;
    switch (stage) {
        case UpdateStage::notDownloaded:
        case UpdateStage::downloaded:
            // Sent before the reply, because the reply may run the engine further and bring later
            // events.
            send(UpdateEvent::Downloading{});
            reply(UpdateChoice::install);
            return;
        case UpdateStage::installing: {
            // No answer until the user asks to restart.
            auto install = [reply = std::move(reply)] { reply(UpdateChoice::install); };
            // With no report set, the event is dropped together with the reply inside it, and the
            // engine gets no answer.
            send(UpdateEvent::Ready{item.displayVersion, std::move(install)});
            return;
        }
        case UpdateStage::installed:
            reply(UpdateChoice::dismiss);
            return;
    }
}

void SilentUpdateDriver::showUpdateReleaseNotes(std::string) {}

void SilentUpdateDriver::showUpdateReleaseNotesFailedToDownload(std::exception_ptr) {}

// The reason is ignored: whatever the error says, this call counts as nothing new.
void SilentUpdateDriver::showUpdateNotFound(std::exception_ptr, std::function<void()> acknowledgement) {
    send(UpdateEvent::NothingNew{});
    acknowledgement();
}

void SilentUpdateDriver::showUpdaterError(std::exception_ptr error, std::function<void()> acknowledgement) {
    send(UpdateEvent::Failed{std::move(error)});
    acknowledgement();
}

void SilentUpdateDriver::showDownloadInitiated(std::function<void()>) { send(UpdateEvent::Downloading{}); }

void SilentUpdateDriver::showDownloadDidReceiveExpectedContentLength(std::uint64_t) {}

void SilentUpdateDriver::showDownloadDidReceiveData(std::uint64_t) {}

void SilentUpdateDriver::showDownloadDidStartExtractingUpdate() {}

void SilentUpdateDriver::showExtractionReceivedProgress(double) {}

void SilentUpdateDriver::showReadyToInstallAndRelaunch(std::function<void(UpdateChoice)> reply) {
    auto install = [reply = std::move(reply)] { reply(UpdateChoice::install); };
    send(UpdateEvent::Ready{foundVersion, std::move(install)});
}

// The retry callback is dropped, so a quit that stalls is not tried again from here.
void SilentUpdateDriver::showInstallingUpdate(bool applicationTerminated, std::function<void()>) {
    send(UpdateEvent::Installing{applicationTerminated});
}

void SilentUpdateDriver::showUpdateInstalledAndRelaunched(bool, std::function<void()> acknowledgement) {
    acknowledgement();
}

void SilentUpdateDriver::dismissUpdateInstallation() { send(UpdateEvent::Ended{}); }

void SilentUpdateDriver::showUpdateInFocus() {}

}  // namespace velmo
