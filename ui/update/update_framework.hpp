#pragma once
// The update engine as the application sees it: an updater object that checks a signed feed,
// downloads and installs, and talks to its host only through a user driver (told of every step)
// and a delegate (asked a few decisions). `SignedFeedUpdater` is the live engine,
// `ScriptedUpdateFramework` its twin for tests. Every call runs on the main thread.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/observation/observable.hpp"

namespace velmo {

// One offered update.
struct UpdateItem {
    std::string version;         // compared part by part ("1.5")
    std::string displayVersion;  // shown to the user
    // Only informs, with nothing to install.
    bool informationOnly = false;
    bool operator==(const UpdateItem&) const = default;
};

// How far the found update has come.
enum class UpdateStage { notDownloaded, downloaded, installing, installed };

// The driver's answer to a found or ready update.
enum class UpdateChoice { install, dismiss, skip };

struct UpdatePermission {
    bool automaticChecks = false;
    bool sendsSystemProfile = false;
};

// The user driver: every step of a check, download and install.
class UpdateUserDriving {
public:
    virtual ~UpdateUserDriving() = default;
    virtual void showUpdatePermissionRequest(std::function<void(UpdatePermission)> reply) = 0;
    virtual void showUserInitiatedUpdateCheck(std::function<void()> cancel) = 0;
    virtual void showUpdateFound(UpdateItem item, UpdateStage stage, std::function<void(UpdateChoice)> reply) = 0;
    virtual void showUpdateReleaseNotes(std::string notes) = 0;
    virtual void showUpdateReleaseNotesFailedToDownload(std::exception_ptr error) = 0;
    virtual void showUpdateNotFound(std::exception_ptr error, std::function<void()> acknowledgement) = 0;
    virtual void showUpdaterError(std::exception_ptr error, std::function<void()> acknowledgement) = 0;
    virtual void showDownloadInitiated(std::function<void()> cancel) = 0;
    virtual void showDownloadDidReceiveExpectedContentLength(std::uint64_t length) = 0;
    virtual void showDownloadDidReceiveData(std::uint64_t length) = 0;
    virtual void showDownloadDidStartExtractingUpdate() = 0;
    virtual void showExtractionReceivedProgress(double progress) = 0;
    virtual void showReadyToInstallAndRelaunch(std::function<void(UpdateChoice)> reply) = 0;
    virtual void showInstallingUpdate(bool applicationTerminated, std::function<void()> retryTerminatingApplication) = 0;
    virtual void showUpdateInstalledAndRelaunched(bool relaunched, std::function<void()> acknowledgement) = 0;
    virtual void dismissUpdateInstallation() = 0;
    virtual void showUpdateInFocus() = 0;
};

// The delegate: the decisions the engine leaves to its host.
class UpdateFrameworkDelegating {
public:
    virtual ~UpdateFrameworkDelegating() = default;
    // The feed to read in place of the built-in one; none keeps the built-in one.
    [[nodiscard]] virtual std::optional<std::string> feedURLString() = 0;
    // An update downloaded by an automatic check will install when the application quits; true
    // takes charge of it. `immediateInstallation` installs it now and relaunches.
    virtual bool willInstallUpdateOnQuit(UpdateItem item, std::function<void()> immediateInstallation) = 0;
    virtual void didFailToDownloadUpdate(UpdateItem item, std::exception_ptr error) = 0;
    virtual void didAbortWithError(std::exception_ptr error) = 0;
};

class UpdateFramework {
public:
    virtual ~UpdateFramework() = default;
    // Throws when the engine cannot run (a key or feed it cannot use).
    virtual void start() = 0;
    // Whether a check may be asked for now: false before the start and while a check runs.
    [[nodiscard]] virtual Observable<bool>& canCheckForUpdates() = 0;
    // A check the user asked for.
    virtual void checkForUpdates() = 0;
    [[nodiscard]] virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool checks) = 0;
    // The application is quitting: the time to install a staged update.
    virtual void applicationWillTerminate() = 0;
};

using MakeUpdateFramework =
    std::function<std::unique_ptr<UpdateFramework>(UpdateUserDriving& driver, UpdateFrameworkDelegating& delegate)>;

}  // namespace velmo
