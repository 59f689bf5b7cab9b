#pragma once
#include <string>

#include "ui/update/update_event.hpp"
#include "ui/update/update_framework.hpp"

namespace velmo {

// The user driver that shows no window: each call of the engine is answered at once, ignored, or
// turned into one UpdateEvent for the updater. It never answers "skip", so no version is skipped.
class SilentUpdateDriver final : public UpdateUserDriving {
public:
    // Set once by the updater; events before it are dropped.
    UpdateReport report{};
    // The display version of the last found update that was not information only.
    std::string foundVersion{};

    void showUpdatePermissionRequest(std::function<void(UpdatePermission)> reply) override;
    void showUserInitiatedUpdateCheck(std::function<void()> cancel) override;
    void showUpdateFound(UpdateItem item, UpdateStage stage, std::function<void(UpdateChoice)> reply) override;
    void showUpdateReleaseNotes(std::string notes) override;
    void showUpdateReleaseNotesFailedToDownload(std::exception_ptr error) override;
    void showUpdateNotFound(std::exception_ptr error, std::function<void()> acknowledgement) override;
    void showUpdaterError(std::exception_ptr error, std::function<void()> acknowledgement) override;
    void showDownloadInitiated(std::function<void()> cancel) override;
    void showDownloadDidReceiveExpectedContentLength(std::uint64_t length) override;
    void showDownloadDidReceiveData(std::uint64_t length) override;
    void showDownloadDidStartExtractingUpdate() override;
    void showExtractionReceivedProgress(double progress) override;
    void showReadyToInstallAndRelaunch(std::function<void(UpdateChoice)> reply) override;
    void showInstallingUpdate(bool applicationTerminated, std::function<void()> retryTerminatingApplication) override;
    void showUpdateInstalledAndRelaunched(bool relaunched, std::function<void()> acknowledgement) override;
    void dismissUpdateInstallation() override;
    void showUpdateInFocus() override;

private:
    void send(UpdateEvent::Value event) const;
};

}  // namespace velmo
