/*
 * Runs the update engine end to end against a local HTTPS feed server and checks what it leaves
 * behind: the phase shown, the staged files, the requests made, the stored defaults and the
 * installed tree. A test bends an Offer, publish signs it and puts feed, signature and archive on
 * the server, and FeedRun joins the engine to that server, a virtual clock and a loop the test
 * pumps. The updater exists from startUpdater on, so checkNow and engine need that call first. The
 * installation tests at the end use no feed and call the installer and the place lookup directly.
 */
#include "ui/update/signed_feed_updater.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/async/manual_main_executor.hpp"
#include "platform/async/virtual_clock.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/files/archive_writing_fixture.hpp"
#include "platform/files/file_bytes.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/hash/sha256.hpp"
#include "platform/http/curl_transport.hpp"
#include "platform/log/log_capture.hpp"
#include "tools/fake-update-feed/fake_update_feed_server.hpp"
#include "tools/fake-update-feed/update_feed_signature.hpp"
#include "tools/source-tree/source_tree.hpp"
#include "ui/session/launch_options.hpp"
#include "ui/update/app_updater.hpp"
#include "ui/update/update_build_settings.hpp"
#include "ui/update/update_error.hpp"
#include "ui/update/update_installation.hpp"

namespace velmo {
namespace {

using ArchiveKind = ArchiveWritingEntry::Kind;
using FeedPhase = AppUpdater::Phase;

// Reads the whole file as raw bytes, so it serves for archives as well as text. An unreadable file
// gives an empty string instead of an error, so callers see it as a failed comparison.
std::string feedFileText(const std::filesystem::path& path) {
    const auto bytes = readFileBytes(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// The base64 of an Ed25519 signature of `bytes` by the key in testdata/update/<name>.
std::string signedBy(const std::string& name, std::string_view bytes) {
    return updateFeedSignature(feedFileText(sourceTreePath("testdata/update/" + name)), bytes);
}

// Returned just as the file holds it, whitespace included; the test that compares it with the
// build's key strips whitespace first.
std::string testPublicKey() { return feedFileText(sourceTreePath("testdata/update/test_public_key.txt")); }

// Packs the entries into a temporary file and reads it back while the folder object is still
// alive. The result is a plain string, so a test can serve, measure and hash the same bytes.
std::string archiveBytes(const std::vector<ArchiveWritingEntry>& entries) {
    TemporaryDirectory folder;
    writeTarXz(folder.file("a.tar.xz"), entries);
    return feedFileText(folder.file("a.tar.xz"));
}

// Paths are relative to a version's own folder: after an install as 1.5 the first entry is
// <library>/1.5/bin/velmo. The restart test compares that file's text with the text here, so
// change both together.
const std::vector<ArchiveWritingEntry> kGoodArchive = {
    {"bin/velmo", "#!/bin/sh\necho 1.5\n", ArchiveKind::file, 0755},
    {"share/velmo/notes/1.5.md", "News of 1.5", ArchiveKind::file, 0644},
};

// What the server offers and how the test bends it.
struct Offer {
    // Measured against the running version 1.4 that startUpdater sets: 1.5 is newer, 1.3 is
    // refused as older and 1.4.0 counts as the same.
    std::string version = "1.5";
    std::int64_t serial = 7;
    std::string archive = archiveBytes(kGoodArchive);
    // Giving a length, hash or address changes what the feed claims, while the archive on the
    // server stays as it is. That is how a test makes the two disagree.
    std::optional<std::uint64_t> length{};   // the archive's own unless given
    std::optional<std::string> sha256{};     // the archive's own unless given
    std::optional<std::string> url{};        // the server's archive address unless given
    // A key file's name in testdata/update. The engine is given the public key of the test key, so
    // a feed signed with another file must be refused.
    std::string signer = "test_signing_key.pem";
    // Runs after signing, so a change to the feed text here leaves a signature that no longer
    // covers it.
    std::function<void(std::string& feed, std::string& signature)> bend{};
};

// Builds the feed from the offer, signs it and serves three paths: the feed, the feed's path with
// .sig, and the archive under its version, such as /velmo-1.5.tar.xz. The archive is put there
// even when the offer names another address.
void publish(FakeUpdateFeedServer& server, const Offer& offer) {
    const nlohmann::json item = {
        {"version", offer.version},
        {"displayVersion", offer.version + " (test)"},
        {"url", offer.url.value_or(server.url("/velmo-" + offer.version + ".tar.xz"))},
        {"length", offer.length.value_or(offer.archive.size())},
        {"sha256", offer.sha256.value_or(lowercaseHex(sha256(offer.archive)))},
    };
    // An older item beside it: the newest is the one taken.
    const nlohmann::json older = {{"version", "1.2"}, {"displayVersion", "1.2"}, {"url", server.url("/old.tar.xz")},
                                  {"length", 10}, {"sha256", std::string(64, 'a')}};
    // Dumped once, because the signature covers these exact bytes and a second dump could not be
    // assumed to match. The inner braces become a JSON array, as their elements are objects and
    // not name and value pairs. The older item stands first, and its address is not served, so an
    // engine that simply took the first item would fail.
    std::string feed = nlohmann::json{{"serial", offer.serial}, {"items", {older, item}}}.dump();
    std::string signature = signedBy(offer.signer, feed);
    if (offer.bend) offer.bend(feed, signature);
    server.put("/feed.json", feed);
    server.put("/feed.json.sig", signature);
    server.put("/velmo-" + offer.version + ".tar.xz", offer.archive);
}

// The whole stack over a loopback HTTPS feed: AppUpdater, the silent driver and delegate, and the
// engine, with a transport that trusts only the server's certificate.
struct FeedRun {
    // Declared first because the clock is built on its context. Members are destroyed in reverse
    // order, so the loop also outlives the clock, the server and the updater.
    ManualMainExecutor main;
    VirtualClock clock{main.context()};
    TemporaryDirectory home;
    FakeUpdateFeedServer server;
    std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
    // Takes the place of a real relaunch: the paths are recorded and the test process goes on.
    std::vector<std::filesystem::path> relaunched;
    // Counts the quit requests of both the engine and AppUpdater, so a value of 1 means that the
    // two together asked once.
    int terminations = 0;
    std::shared_ptr<AppUpdater> updater;

    std::filesystem::path staging() const { return home.path() / ".cache/velmo/updates"; }
    std::filesystem::path library() const { return home.path() / ".local/lib/velmo"; }

    // Wires the stack without checking anything yet. The callbacks hold this FeedRun by pointer,
    // so it has to stay in place and outlive the updater. A given `trusted` certificate replaces
    // the server's own, which makes the server a stranger to the transport.
    void startUpdater(UpdateInstallPlace::Kind kind, bool automatic = false,
                      std::optional<std::string> trusted = std::nullopt) {
        // Stores the choice as off before the engine starts, so no timed check mixes with the one
        // a test asks for. When automatic is true nothing is stored, and the engine has to ask the
        // driver.
        if (!automatic) defaults->setValue(SignedFeedUpdater::kAutomaticKey, false);
        SignedFeedUpdater::Configuration configuration;
        configuration.publicKey = testPublicKey();
        configuration.runningVersion = "1.4";
        configuration.transport = std::make_shared<CurlTransport>(
            CurlTransport::Configuration{.trustedCertificates = trusted.value_or(server.certificatePem())});
        configuration.main = main.executor();
        configuration.clock = clock.clock();
        configuration.sleep = clock.sleep();
        configuration.defaults = defaults;
        configuration.staging = staging();
        // Only a per-user place carries a library folder; for the other kinds the path stays
        // empty.
        configuration.place = {kind, kind == UpdateInstallPlace::Kind::perUser ? library() : std::filesystem::path()};
        configuration.relaunch = [this](const std::filesystem::path& program) { relaunched.push_back(program); };
        configuration.terminate = [this] { ++terminations; };
        AppUpdater::Environment environment;
        // Captures the configuration by value, since the local one is gone if the factory runs
        // after startUpdater returns. The copies share the same transport and defaults through
        // their shared pointers.
        environment.makeFramework = [configuration](UpdateUserDriving& driver, UpdateFrameworkDelegating& delegate) {
            return std::unique_ptr<UpdateFramework>(std::make_unique<SignedFeedUpdater>(configuration, driver, delegate));
        };
        environment.terminate = [this] { ++terminations; };
        environment.writeStandardError = [](std::string_view) {};
        // The feed address goes in here as the override, and configuration.feed is left empty, so
        // these tests also cover the way the delegate hands the address to the engine.
        updater = AppUpdater::make({.publicKey = configuration.publicKey, .feedOverride = server.url("/feed.json"),
                                    .program = "/home/someone/build/velmo"},
                                   std::move(environment));
    }

    // Needs startUpdater first, as it dereferences the updater. The unchecked cast holds because
    // makeFramework above builds a SignedFeedUpdater and nothing else.
    SignedFeedUpdater& engine() const { return static_cast<SignedFeedUpdater&>(*updater->updater()); }

    // Runs the loop until the check has ended in a phase other than checking or downloading.
    void awaitCheck() {
        // Waits for both signs of the end: a new check is allowed again, and the phase has left
        // checking and downloading. Waiting for one alone could return in the middle of a check.
        const bool ended = main.runUntil(
            [this] {
                const auto kind = updater->phase->kind;
                return updater->canCheckForUpdates.get() && kind != FeedPhase::Kind::checking &&
                       kind != FeedPhase::Kind::downloading;
            },
            std::chrono::seconds(20));
        // ASSERT_TRUE leaves only this function, so after a hang the calling test still runs its
        // remaining expectations and may report more failures than the one that matters.
        ASSERT_TRUE(ended) << "the check hung";
    }

    // Starts a check as the user would. Between check() and the wait the loop has not been pumped,
    // so the middle expectation shows that a second check is barred at once and not merely after
    // the first request.
    void checkNow() {
        ASSERT_TRUE(updater->canCheckForUpdates.get());
        updater->check();
        EXPECT_FALSE(updater->canCheckForUpdates.get());
        awaitCheck();
    }

    // Gives bare file names, not paths. The error_code overload turns a missing staging folder
    // into an empty list, which is what a run that staged nothing may leave. Directory order is
    // unspecified, so a test expecting several files would have to sort them.
    std::vector<std::filesystem::path> staged() const {
        std::vector<std::filesystem::path> files;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(staging(), error)) files.push_back(entry.path().filename());
        return files;
    }

    // Drops the updater first and then pumps the loop, so that work it left queued runs while the
    // clock, server and defaults it may touch still exist.
    ~FeedRun() {
        updater.reset();
        main.runUntilIdle();
    }
};

// Lays out a per-user install as the engine expects it: a folder for each version and a `current`
// link beside them.
void makeInstalledVersion(const std::filesystem::path& library, const std::string& version) {
    std::filesystem::create_directories(library / version / "bin");
    std::ofstream(library / version / "bin/velmo") << "#!/bin/sh\necho " << version << "\n";
    std::filesystem::permissions(library / version / "bin/velmo", std::filesystem::perms::owner_all);
    std::error_code ignored;
    // create_symlink fails when the name exists, so an earlier link is removed first, and a
    // missing one is no error here.
    std::filesystem::remove(library / "current", ignored);
    // The target is relative, so read_symlink gives "1.4" and not a full path; the tests compare
    // against that short form.
    std::filesystem::create_symlink(version, library / "current");
}

}  // namespace

// The test key's private half is in the tree: a user's run of the very build the tests run never
// trusts it, a test harness's run of it does.
TEST(SignedFeedUpdater, OnlyATestHarnessRunChecksFeedsWithTheTestKey) {
    std::string testKey = testPublicKey();
    std::erase_if(testKey, [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
    // With an empty key, for instance from a missing file, the next comparison would pass without
    // proving anything.
    ASSERT_FALSE(testKey.empty());
    EXPECT_NE(updatePublicKeyFor(false), testKey);
    // Two conditions must meet for the test key: a harness run and a build that takes test hooks.
    // A harness run of any other build gets an empty key.
    EXPECT_EQ(updatePublicKeyFor(true), buildTakesTestHooks() ? testKey : "");
}

// The plain successful path, against which the refusals below are variations. The place is
// notInstalled on purpose: checking, downloading and staging must work even where installing
// cannot.
TEST(SignedFeedUpdater, ASignedFeedOfferingANewerVersionReachesReadyWithTheArchiveStaged) {
    FeedRun run;
    const Offer offer;
    publish(run.server, offer);
    run.startUpdater(UpdateInstallPlace::Kind::notInstalled);
    ASSERT_EQ(run.updater->state(), AppUpdater::State::on);
    run.checkNow();

    EXPECT_EQ(run.updater->phase.get(), FeedPhase::ready("1.5 (test)"));
    EXPECT_EQ(run.staged(), std::vector<std::filesystem::path>{"1.5.tar.xz"});
    EXPECT_EQ(feedFileText(run.engine().stagedArchive()), offer.archive);
    struct stat status{};
    ASSERT_EQ(::stat(run.staging().c_str(), &status), 0);
    // The mask leaves the permission bits alone. The fixture never creates this folder, so the
    // mode is the engine's own doing.
    EXPECT_EQ(status.st_mode & 0777, 0700U);
    // The offer's serial is remembered once the feed is accepted; a later feed with a lower one is
    // then refused.
    EXPECT_EQ(run.defaults->value(SignedFeedUpdater::kSerialKey), nlohmann::json(7));
    // The signature is fetched and checked before the archive is asked for.
    EXPECT_EQ(run.server.requests(), (std::vector<std::string>{"/feed.json", "/feed.json.sig", "/velmo-1.5.tar.xz"}));
}

// Each case spoils one thing in an otherwise good offer, so the logged text shows which check
// refused it. The tampered feed swaps 1.5 for 1.6, which keeps it valid JSON, so the signature has
// to catch it. For an archive of N bytes the feed names N + 1, then N - 1, to reach both length
// errors. The expected sizes come from packing kGoodArchive again, so packing must give the same
// length each time.
TEST(SignedFeedUpdater, AFeedOrArchiveThatFailsACheckIsRefusedWithItsTextAndNothingStaged) {
    const std::string signatureText = "The update feed's signature does not match the key this build trusts.";
    const struct {
        const char* name;
        std::function<void(Offer&)> change;
        std::string text;
        // A serial stored before the engine starts; 0 stores none. The one case that uses it has
        // seen 7 and is offered 6.
        std::int64_t seenSerial = 0;
    } cases[] = {
        {"tampered feed", [](Offer& o) { o.bend = [](std::string& feed, std::string&) { feed.replace(feed.find("1.5"), 3, "1.6"); }; },
         signatureText},
        {"another key", [](Offer& o) { o.signer = "other_signing_key.pem"; }, signatureText},
        {"truncated signature",
         [](Offer& o) { o.bend = [](std::string&, std::string& signature) { signature.resize(signature.size() / 2); }; },
         signatureText},
        {"serial below one seen", [](Offer& o) { o.serial = 6; }, "The update feed is older than one seen before.", 7},
        {"older version", [](Offer& o) { o.version = "1.3"; }, "The update feed offers 1.3, older than this 1.4."},
        {"http item", [](Offer& o) { o.url = "http://127.0.0.1:9/velmo-1.5.tar.xz"; },
         "The update's archive is not offered over HTTPS."},
        {"archive shorter than named", [](Offer& o) { o.length = o.archive.size() + 1; },
         "The update's archive is " + std::to_string(archiveBytes(kGoodArchive).size()) + " bytes, not the " +
             std::to_string(archiveBytes(kGoodArchive).size() + 1) + " the feed names."},
        {"archive longer than named", [](Offer& o) { o.length = o.archive.size() - 1; },
         "The update's archive is longer than the " + std::to_string(archiveBytes(kGoodArchive).size() - 1) +
             " bytes the feed names."},
        {"wrong hash", [](Offer& o) { o.sha256 = std::string(64, '0'); },
         "The update's archive does not match the feed's SHA-256."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set up before the run so that it hears the log from the start. The run is new for each
        // case too, so no stored serial or staged file carries over.
        LogCapture capture;
        FeedRun run;
        Offer offer;
        c.change(offer);
        publish(run.server, offer);
        if (c.seenSerial) run.defaults->setValue(SignedFeedUpdater::kSerialKey, c.seenSerial);
        // A per-user place could take an install, so the missing library at the end is due to the
        // refusal and not to the place.
        run.startUpdater(UpdateInstallPlace::Kind::perUser);
        run.checkNow();
        EXPECT_EQ(run.updater->phase.get(), FeedPhase::failed());
        const auto messages = capture.messages();
        // The whole message is compared, so a change of wording in the engine has to be made in
        // the table as well.
        EXPECT_NE(std::ranges::find(messages, "Update failed: " + c.text), messages.end());
        EXPECT_TRUE(run.staged().empty());
        EXPECT_TRUE(run.engine().stagedArchive().empty());
        // Quitting is the moment when a staged update would be installed; after a refusal it must
        // leave the library uncreated.
        run.engine().applicationWillTerminate();
        EXPECT_FALSE(std::filesystem::exists(run.library()));
        // A refused feed must not lower the stored serial: it stays 7 although 6 was offered.
        // Otherwise the same old feed would pass at the next check.
        if (c.seenSerial) EXPECT_EQ(run.defaults->value(SignedFeedUpdater::kSerialKey), nlohmann::json(c.seenSerial));
    }
}

// The second server lends its certificate and serves nothing.
TEST(SignedFeedUpdater, AServerTheTransportDoesNotTrustIsAFailureNotAMissingConnection) {
    FakeUpdateFeedServer stranger;
    FeedRun run;
    publish(run.server, Offer{});
    // The transport trusts only the other server's certificate.
    run.startUpdater(UpdateInstallPlace::Kind::notInstalled, false, stranger.certificatePem());
    run.checkNow();
    EXPECT_EQ(run.updater->phase.get(), FeedPhase::failed());
    EXPECT_TRUE(run.staged().empty());
    // The TLS handshake fails before any HTTP request is sent, so the server has no path to
    // record.
    EXPECT_TRUE(run.server.requests().empty());
}

// 1.4.0 against the running 1.4 shows that versions are compared by their numbers, with a missing
// part taken as zero; a text comparison would call them different. The check ends idle, not
// failed.
TEST(SignedFeedUpdater, AFeedOfTheRunningVersionIsNothingNew) {
    FeedRun run;
    Offer offer;
    offer.version = "1.4.0";
    publish(run.server, offer);
    run.startUpdater(UpdateInstallPlace::Kind::notInstalled);
    run.checkNow();
    EXPECT_EQ(run.updater->phase.get(), FeedPhase::idle());
    EXPECT_TRUE(run.staged().empty());
}

// Covers the two steps of a restart. Asking for it only requests the quit, and the test then calls
// applicationWillTerminate itself, as the application would on its way out; the install and the
// relaunch happen there.
TEST(SignedFeedUpdater, ARestartAskedForInstallsAtQuitBesideTheOldVersionAndRelaunches) {
    FeedRun run;
    const Offer offer;
    publish(run.server, offer);
    makeInstalledVersion(run.library(), "1.4");
    run.startUpdater(UpdateInstallPlace::Kind::perUser);
    run.checkNow();
    ASSERT_EQ(run.updater->phase.get(), FeedPhase::ready("1.5 (test)"));

    run.updater->restartToUpdate();
    EXPECT_EQ(run.terminations, 1) << "the restart quits, and the install follows at quit";
    EXPECT_TRUE(run.relaunched.empty());
    run.engine().applicationWillTerminate();

    EXPECT_EQ(feedFileText(run.library() / "1.5/bin/velmo"), "#!/bin/sh\necho 1.5\n");
    EXPECT_EQ(feedFileText(run.library() / "1.4/bin/velmo"), "#!/bin/sh\necho 1.4\n");
    EXPECT_EQ(std::filesystem::read_symlink(run.library() / "current"), "1.5");
    // The relaunch goes through the `current` link, which has to point at 1.5 by then, so the link
    // must be switched before the callback runs.
    EXPECT_EQ(run.relaunched, std::vector<std::filesystem::path>{run.library() / "current/bin/velmo"});
    EXPECT_TRUE(run.staged().empty()) << "the installed archive is gone";
}

// The same quit without restartToUpdate: the link moves to 1.5, but a user who simply closed the
// application does not see it come back.
TEST(SignedFeedUpdater, AReadyUpdateInstallsAtQuitWithoutARelaunchWhenNoRestartWasAsked) {
    FeedRun run;
    publish(run.server, Offer{});
    makeInstalledVersion(run.library(), "1.4");
    run.startUpdater(UpdateInstallPlace::Kind::perUser);
    run.checkNow();
    run.engine().applicationWillTerminate();
    EXPECT_EQ(std::filesystem::read_symlink(run.library() / "current"), "1.5");
    EXPECT_TRUE(run.relaunched.empty());
}

// The update still reaches ready, and the refusal comes when the restart is asked for. It has to
// come before the quit request, or the user would lose the running application for an install that
// cannot happen; hence zero terminations.
TEST(SignedFeedUpdater, ABuildThatIsNotInstalledChecksAndDownloadsButInstallsNothing) {
    LogCapture capture;
    FeedRun run;
    publish(run.server, Offer{});
    run.startUpdater(UpdateInstallPlace::Kind::notInstalled);
    run.checkNow();
    ASSERT_EQ(run.updater->phase.get(), FeedPhase::ready("1.5 (test)"));
    run.updater->restartToUpdate();
    EXPECT_EQ(run.terminations, 0);
    EXPECT_EQ(run.updater->phase.get(), FeedPhase::failed());
    const auto messages = capture.messages();
    EXPECT_NE(std::ranges::find(messages, "Update failed: This build is not installed, so it cannot replace itself."),
              messages.end());
    run.engine().applicationWillTerminate();
    EXPECT_FALSE(std::filesystem::exists(run.library()));
}

TEST(SignedFeedUpdater, AutomaticChecksRunEvery24HoursOfTheClockWhileTheyAreOn) {
    FeedRun run;
    publish(run.server, Offer{});
    run.startUpdater(UpdateInstallPlace::Kind::notInstalled, true);
    // The silent driver allowed automatic checks when asked at the first start.
    EXPECT_TRUE(run.engine().automaticallyChecksForUpdates());
    EXPECT_EQ(run.defaults->value(SignedFeedUpdater::kAutomaticKey), nlohmann::json(true));
    // Runs what the start left queued before the clock moves, so that a wait set up there counts
    // from the present hour.
    run.main.runUntilIdle();
    // 23 hours bring no request, and one more completes the 24. That first check makes 3 requests:
    // feed, signature and archive.
    run.clock.advance(std::chrono::hours(23));
    EXPECT_TRUE(run.server.requests().empty());
    run.clock.advance(std::chrono::hours(1));
    run.awaitCheck();
    // Found by itself, the update waits for the quit through the delegate.
    EXPECT_EQ(run.updater->phase.get(), FeedPhase::ready("1.5 (test)"));
    const auto afterFirst = run.server.requests().size();
    EXPECT_EQ(afterFirst, 3U);

    run.updater->updater()->setAutomaticallyChecksForUpdates(false);
    // Two full intervals pass with checks off, and the count must stay at 3. Turned on again, one
    // more interval adds the feed and its signature, which makes 5.
    run.clock.advance(std::chrono::hours(48));
    run.main.runUntilIdle();
    EXPECT_EQ(run.server.requests().size(), afterFirst);
    run.updater->updater()->setAutomaticallyChecksForUpdates(true);
    run.main.runUntilIdle();
    run.clock.advance(std::chrono::hours(24));
    run.awaitCheck();
    // The staged archive is known, so the second check reads the feed again and fetches nothing more.
    EXPECT_EQ(run.server.requests().size(), afterFirst + 2);
}

// Builds the engine without AppUpdater, so that the exception from start reaches the test. Each
// case has one fault: the http feed comes with a good key, and the short key with an HTTPS feed.
// Four base64 characters hold 3 bytes, while an Ed25519 public key has 32.
TEST(SignedFeedUpdater, AFeedThatIsNotHttpsOrAKeyThatIsNoneKeepsTheEngineFromStarting) {
    ManualMainExecutor main;
    SilentUpdateDriver driver;
    const struct {
        const char* name;
        std::string key;
        std::optional<std::string> feed;
        const char* text;
    } cases[] = {
        {"http feed", testPublicKey(), "http://127.0.0.1:9/feed.json", "The update feed is not an HTTPS address."},
        {"short key", "AAAA", "https://127.0.0.1:9/feed.json", "The update signing key is not an Ed25519 public key."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory home;
        UpdaterDelegate delegate(c.feed);
        // The transport, sleep and callbacks are left unset, because start has to throw before it
        // needs them.
        SignedFeedUpdater::Configuration configuration;
        configuration.publicKey = c.key;
        configuration.runningVersion = "1.4";
        configuration.main = main.executor();
        configuration.defaults = std::make_shared<InMemoryUserDefaults>();
        configuration.staging = home.path() / "updates";
        configuration.clock = systemClock();
        SignedFeedUpdater engine(configuration, driver, delegate);
        try {
            engine.start();
            ADD_FAILURE() << "started";
        } catch (const UpdateError& error) {
            EXPECT_STREQ(error.what(), c.text);
        }
        // A failed start leaves the engine alive but closed to checks.
        EXPECT_FALSE(engine.canCheckForUpdates().get());
    }
}

// Calls the installer directly with archives that no feed check has seen. The first two hold a
// good bin/velmo, so the stray path alone is the reason for the refusal; the third has harmless
// paths but lacks the program.
TEST(UpdateInstallation, AnArchiveReachingOutsideOrWithoutItsProgramInstallsNothing) {
    const struct {
        const char* name;
        std::vector<ArchiveWritingEntry> entries;
        const char* text;
    } cases[] = {
        {"dot dot", {{"bin/velmo", "#!/bin/sh\n", ArchiveKind::file, 0755}, {"../x", "out"}},
         "The archive holds \"../x\", which would land outside it."},
        {"absolute path", {{"bin/velmo", "#!/bin/sh\n", ArchiveKind::file, 0755}, {"/tmp/velmo-update-escape", "out"}},
         "The archive holds \"/tmp/velmo-update-escape\", which would land outside it."},
        {"no program", {{"share/velmo/notes.md", "News"}}, "The update's archive holds no program at bin/velmo."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory home;
        const auto library = home.path() / ".local/lib/velmo";
        makeInstalledVersion(library, "1.4");
        writeTarXz(home.file("update.tar.xz"), c.entries);
        try {
            (void)installUpdate(home.file("update.tar.xz"), library, "1.5");
            ADD_FAILURE() << "installed";
        } catch (const UpdateError& error) {
            EXPECT_EQ(error.code(), UpdateError::Code::installFailed);
            EXPECT_STREQ(error.what(), c.text);
        }
        // A refused install leaves no half-unpacked 1.5 behind, and `current` still leads to 1.4,
        // so the old version goes on working.
        EXPECT_FALSE(std::filesystem::exists(library / "1.5"));
        EXPECT_EQ(std::filesystem::read_symlink(library / "current"), "1.4");
        EXPECT_FALSE(std::filesystem::exists("/tmp/velmo-update-escape"));
        EXPECT_FALSE(std::filesystem::exists(home.path() / ".local/lib/x"));
    }
}

// The program is looked up through the `current` link, as a relaunched one would be.
TEST(UpdateInstallation, ThePlaceOfTheProgramDecidesWhatAnUpdateMayReplace) {
    TemporaryDirectory home;
    const auto library = home.path() / ".local/lib/velmo";
    makeInstalledVersion(library, "1.4");
    const auto perUser = UpdateInstallPlace::of(library / "current/bin/velmo", home.path());
    EXPECT_EQ(perUser.kind, UpdateInstallPlace::Kind::perUser);
    // Compared in canonical form, since the temporary folder's own path may run through a symbolic
    // link.
    EXPECT_EQ(perUser.library, std::filesystem::weakly_canonical(library));
    EXPECT_EQ(UpdateInstallPlace::of("/usr/bin/velmo", home.path()).kind, UpdateInstallPlace::Kind::packaged);
    EXPECT_EQ(UpdateInstallPlace::of(home.path() / "src/velmo/build/app/velmo", home.path()).kind,
              UpdateInstallPlace::Kind::notInstalled);
    // velmo-old begins with the same letters as the library folder, so a comparison of plain text
    // prefixes would wrongly take it for a per-user install. Whole path parts have to match.
    EXPECT_EQ(UpdateInstallPlace::of(home.path() / ".local/lib/velmo-old/velmo", home.path()).kind,
              UpdateInstallPlace::Kind::notInstalled);
}

}  // namespace velmo
