#include "ui/update/updater_delegate.hpp"

#include "ui/update/update_error.hpp"

namespace velmo {

void UpdaterDelegate::send(UpdateEvent::Value event) const {
    if (report) report(UpdateEvent{std::move(event)});
}

bool UpdaterDelegate::willInstallUpdateOnQuit(UpdateItem item, std::function<void()> immediateInstallation) {
    send(UpdateEvent::Ready{item.displayVersion, std::move(immediateInstallation)});
    return true;
}

void UpdaterDelegate::didFailToDownloadUpdate(UpdateItem, std::exception_ptr error) {
    send(UpdateEvent::Failed{std::move(error)});
}

void UpdaterDelegate::didAbortWithError(std::exception_ptr error) {
    // No update found and a cancelled installation are the engine's ways of saying nothing is new.
    if (error) try {
        std::rethrow_exception(error);
    } catch (const UpdateError& update) {
        if (update.code() == UpdateError::Code::noUpdateFound ||
            update.code() == UpdateError::Code::installationCancelled) {
            send(UpdateEvent::NothingNew{});
            return;
        }
    } catch (...) {
        // Any other error is a failure, reported below.
    }
    send(UpdateEvent::Failed{std::move(error)});
}

}  // namespace velmo
