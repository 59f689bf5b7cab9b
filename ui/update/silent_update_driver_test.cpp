/*
 * Calls the silent driver and the updater delegate as an engine would and checks two outputs: the
 * answers given through callbacks and the events reported. HeardUpdateEvents collects the events,
 * and most checks compare their variant indexes, in order, with the constants below. Where an
 * event carries an install function, the test runs it and looks for the answer coming back through
 * the original callback.
 */
#include "ui/update/silent_update_driver.hpp"

#include <gtest/gtest.h>

#include "ui/update/update_error.hpp"
#include "ui/update/updater_delegate.hpp"

namespace velmo {
namespace {

// The kinds of the reported events, in order, as their variant indexes name them.
struct HeardUpdateEvents {
    std::vector<UpdateEvent> events;
    // The function holds a pointer to this object, so the object must neither move nor end while a
    // driver or delegate may still report. The tests declare it before the one that reports to it.
    UpdateReport report() {
        return [this](UpdateEvent event) { events.push_back(std::move(event)); };
    }
    std::vector<std::size_t> kinds() const {
        std::vector<std::size_t> kinds;
        for (const auto& event : events) kinds.push_back(event.value.index());
        return kinds;
    }
};

// These follow the order of the alternatives in UpdateEvent::Value. Reordering the variant, or
// adding to its middle, means changing them too.
constexpr std::size_t kReady = 0, kInstalling = 1, kFailed = 2, kChecking = 3, kDownloading = 4, kNothingNew = 5,
                      kEnded = 6;

std::exception_ptr updateErrorOf(UpdateError::Code code) { return std::make_exception_ptr(UpdateError(code, "text")); }

}  // namespace

// Covers the calls whose outcome does not depend on a stage. Showing an update as found or as
// ready has its own tests below.
TEST(SilentUpdateDriver, AnswersAtOnceOrTurnsEachCallIntoOneEvent) {
    HeardUpdateEvents heard;
    SilentUpdateDriver driver;
    driver.report = heard.report();

    // Starts empty, so a value right after the call shows that the driver replied before returning
    // and did not keep the callback.
    std::optional<UpdatePermission> permission;
    driver.showUpdatePermissionRequest([&](UpdatePermission given) { permission = given; });
    ASSERT_TRUE(permission);
    EXPECT_TRUE(permission->automaticChecks);
    EXPECT_FALSE(permission->sendsSystemProfile);

    int acknowledged = 0;
    const auto acknowledge = [&] { ++acknowledged; };
    driver.showUserInitiatedUpdateCheck([] {});
    driver.showUpdateReleaseNotes("notes");
    driver.showUpdateReleaseNotesFailedToDownload(nullptr);
    driver.showUpdateNotFound(updateErrorOf(UpdateError::Code::noUpdateFound), acknowledge);
    driver.showUpdaterError(updateErrorOf(UpdateError::Code::signatureInvalid), acknowledge);
    driver.showDownloadInitiated([] {});
    driver.showDownloadDidReceiveExpectedContentLength(10);
    driver.showDownloadDidReceiveData(5);
    driver.showDownloadDidStartExtractingUpdate();
    driver.showExtractionReceivedProgress(0.5);
    driver.showInstallingUpdate(true, [] {});
    driver.showUpdateInstalledAndRelaunched(true, acknowledge);
    driver.dismissUpdateInstallation();
    driver.showUpdateInFocus();
    // The three are nothing found, the error and the finished install. The engine waits for each
    // of these, so a driver that forgot one would hold it up.
    EXPECT_EQ(acknowledged, 3);
    // Fourteen calls follow the permission request and six of them report. The other eight, such
    // as notes, byte counts and extraction progress, must add nothing, which the exact comparison
    // proves.
    EXPECT_EQ(heard.kinds(), (std::vector<std::size_t>{kChecking, kNothingNew, kFailed, kDownloading, kInstalling, kEnded}));
    // Index 4 is the fifth event, Installing; the flag must be the one passed to the driver.
    EXPECT_TRUE(std::get<UpdateEvent::Installing>(heard.events[4].value).applicationTerminated);
}

// Runs one case for each stage, and one more for an item that is information only, which is
// dismissed although its stage would otherwise start a download.
TEST(SilentUpdateDriver, AFoundUpdateIsFetchedShownReadyOrDismissedByItsStage) {
    const struct {
        const char* name;
        UpdateItem item;
        UpdateStage stage;
        // Empty means that the driver must hold the reply back, as it does for the installing
        // stage alone.
        std::optional<UpdateChoice> answer;  // at once
        std::vector<std::size_t> events;
        // Stays empty for the information-only item, since the driver keeps the display version
        // just for updates it can act on.
        std::string foundVersion;
    } cases[] = {
        {"information only", {"1.5", "1.5 preview", true}, UpdateStage::notDownloaded, UpdateChoice::dismiss, {kNothingNew}, ""},
        {"not downloaded", {"1.5", "1.5 preview"}, UpdateStage::notDownloaded, UpdateChoice::install, {kDownloading},
         "1.5 preview"},
        {"downloaded", {"1.5", "1.5"}, UpdateStage::downloaded, UpdateChoice::install, {kDownloading}, "1.5"},
        {"installing", {"1.5", "1.5"}, UpdateStage::installing, std::nullopt, {kReady}, "1.5"},
        {"installed", {"1.5", "1.5"}, UpdateStage::installed, UpdateChoice::dismiss, {}, "1.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeardUpdateEvents heard;
        // A new driver for each case, so a version kept from the case before cannot hide a missing
        // assignment.
        SilentUpdateDriver driver;
        driver.report = heard.report();
        std::vector<UpdateChoice> answers;
        driver.showUpdateFound(c.item, c.stage, [&](UpdateChoice choice) { answers.push_back(choice); });
        EXPECT_EQ(heard.kinds(), c.events);
        EXPECT_EQ(driver.foundVersion, c.foundVersion);
        if (c.answer) {
            EXPECT_EQ(answers, std::vector<UpdateChoice>{*c.answer});
        } else {
            // An installation under way waits for the restart the user asks for.
            EXPECT_TRUE(answers.empty());
            // Refers to an element of the vector, so nothing may be reported while it is in use: a
            // push could move the events.
            const auto& ready = std::get<UpdateEvent::Ready>(heard.events.front().value);
            EXPECT_EQ(ready.version, "1.5");
            ready.install();
            EXPECT_EQ(answers, std::vector<UpdateChoice>{UpdateChoice::install});
        }
    }
}

// The ready call brings no version of its own, so the event must show the display text kept from
// the found call, "1.5 (42)" and not the bare "1.5".
TEST(SilentUpdateDriver, ReadyToInstallCarriesTheFoundVersionAndAnswersInstallWhenRun) {
    HeardUpdateEvents heard;
    SilentUpdateDriver driver;
    driver.report = heard.report();
    driver.showUpdateFound({"1.5", "1.5 (42)"}, UpdateStage::notDownloaded, [](UpdateChoice) {});
    std::vector<UpdateChoice> answers;
    driver.showReadyToInstallAndRelaunch([&](UpdateChoice choice) { answers.push_back(choice); });
    const auto& ready = std::get<UpdateEvent::Ready>(heard.events.back().value);
    EXPECT_EQ(ready.version, "1.5 (42)");
    // Reporting ready must not answer by itself; the answer comes when the event's install runs.
    EXPECT_TRUE(answers.empty());
    ready.install();
    EXPECT_EQ(answers, std::vector<UpdateChoice>{UpdateChoice::install});
}

TEST(UpdaterDelegate, GivesItsFeedAndTurnsDecisionsIntoEvents) {
    // Without an override the delegate names no feed, which leaves the choice to the engine's
    // configuration.
    EXPECT_EQ(UpdaterDelegate(std::nullopt).feedURLString(), std::nullopt);
    HeardUpdateEvents heard;
    UpdaterDelegate delegate(std::string("https://127.0.0.1:9/feed.json"));
    delegate.report = heard.report();
    EXPECT_EQ(delegate.feedURLString(), "https://127.0.0.1:9/feed.json");

    int installs = 0;
    // The handler must reach the receiver inside a Ready event and not run yet; the count becomes
    // 1 after install is called.
    EXPECT_TRUE(delegate.willInstallUpdateOnQuit({"1.5", "1.5 (42)"}, [&] { ++installs; }));
    const auto& ready = std::get<UpdateEvent::Ready>(heard.events.back().value);
    EXPECT_EQ(ready.version, "1.5 (42)");
    ready.install();
    EXPECT_EQ(installs, 1);

    delegate.didFailToDownloadUpdate({"1.5", "1.5"}, updateErrorOf(UpdateError::Code::archiveMismatch));
    // Having no update and a cancelled installation are ordinary endings and become NothingNew. A
    // downgrade, or an exception that is no UpdateError, becomes Failed, so an unknown error is
    // not passed off as good news.
    delegate.didAbortWithError(updateErrorOf(UpdateError::Code::noUpdateFound));
    delegate.didAbortWithError(updateErrorOf(UpdateError::Code::installationCancelled));
    delegate.didAbortWithError(updateErrorOf(UpdateError::Code::downgrade));
    delegate.didAbortWithError(std::make_exception_ptr(std::runtime_error("other")));
    EXPECT_EQ(heard.kinds(), (std::vector<std::size_t>{kReady, kFailed, kNothingNew, kNothingNew, kFailed, kFailed}));
}

}  // namespace velmo
