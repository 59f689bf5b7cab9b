/*
 * Fetches a signed feed over HTTPS, downloads the archive it offers into a staging folder and
 * installs it when the application terminates. The public class is a thin shell over a shared
 * Core, which runs one check at a time as a task and a second task that starts background checks.
 * start() must succeed first, since begin() refuses until then. A check goes from feed to
 * signature, serial, version, download and staging; applicationWillTerminate() then measures the
 * staged archive again before installing it. Results go to the driver for checks the user began,
 * otherwise mostly to the delegate.
 */
#include "ui/update/signed_feed_updater.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <optional>
#include <system_error>

#include "platform/async/task.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/files/private_file.hpp"
#include "platform/hash/sha256.hpp"
#include "platform/http/http_transport.hpp"
#include "ui/update/updates_log.hpp"
#include "platform/net/url_error.hpp"
#include "ui/update/update_error.hpp"
#include "ui/update/update_feed.hpp"

namespace velmo {
namespace {

// A feed lists a few versions; its signature is 88 characters of base64.
constexpr std::size_t kLongestFeed = 1 << 20;
// Above the 88 characters a signature needs, yet small enough that a wrong answer, such as an
// error page, is cut off early.
constexpr std::size_t kLongestSignature = 1024;
constexpr std::chrono::seconds kIdleTimeout{30};

// The form in which check times are stored; scheduled() turns the number back into a WallTime.
std::int64_t millisecondsOf(WallTime time) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

bool isHttps(std::string_view url) { return url.starts_with("https://") && url.size() > 8; }

// Closes the file on every way out.
struct FileDescriptor {
    // Negative means nothing was opened, and the destructor then closes nothing.
    int value = -1;
    ~FileDescriptor() {
        if (value >= 0) ::close(value);
    }
};

// write() may take only part of the bytes: of 10 it may accept 4, and the next turn offers the
// remaining 6. A call interrupted by a signal is repeated with the same bytes.
void writeAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            throw UpdateError(UpdateError::Code::downloadFailed,
                              "The update could not be written to its folder: " + std::generic_category().message(errno) + ".");
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// The file's length and SHA-256, read again at install time: the staging folder is the user's.
std::pair<std::uint64_t, std::string> measure(const std::filesystem::path& path) {
    // O_NOFOLLOW makes the open fail if the archive's name has become a symbolic link, which is
    // then reported like a missing file.
    FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)};
    if (file.value < 0) throw UpdateError(UpdateError::Code::installFailed, "The downloaded update is gone.");
    Sha256Hasher hasher;
    std::uint64_t length = 0;
    // Reading in 64 KiB steps keeps memory use the same however large the archive is.
    std::string buffer(64 * 1024, '\0');
    for (;;) {
        const ssize_t read = ::read(file.value, buffer.data(), buffer.size());
        if (read < 0 && errno == EINTR) continue;
        if (read < 0) throw UpdateError(UpdateError::Code::installFailed, "The downloaded update cannot be read.");
        // Zero bytes is the end of the file; only then are the length and hash complete.
        if (read == 0) break;
        hasher.add(std::string_view(buffer.data(), static_cast<std::size_t>(read)));
        length += static_cast<std::uint64_t>(read);
    }
    return {length, lowercaseHex(hasher.finish())};
}

}  // namespace

// Held by shared_ptr because the tasks may still be running when the updater is destroyed. The
// tasks capture it strongly, while the callbacks for a later answer hold it weakly.
class SignedFeedUpdater::Core : public std::enable_shared_from_this<Core> {
public:
    Core(Configuration configuration, UpdateUserDriving& driver, UpdateFrameworkDelegating& delegate)
        : configuration(std::move(configuration)), driver(driver), delegate(delegate) {}

    Configuration configuration;
    // Neither is owned here, so both must outlive the updater. Once closed is set, a resumed check
    // returns without calling them.
    UpdateUserDriving& driver;
    UpdateFrameworkDelegating& delegate;
    Observable<bool> canCheck{false};
    bool started = false;
    // Set by the destructor and never cleared. Coroutines test it after an await, because the
    // updater may have gone in the meantime.
    bool closed = false;
    bool automatic = false;
    // Tells installAtQuit() to relaunch afterwards; an ordinary quit leaves it false.
    bool restartAsked = false;
    UpdatePublicKey key{};
    // The address start() settled on; the signature is fetched from the same address with ".sig"
    // added.
    std::string feed;
    std::optional<Task> schedule;
    // Filled while a check or download runs, which makes it the guard against a second one.
    std::optional<Task> session;
    // The feed item stays with the archive so that a later check can recognise the same offer and
    // the install can compare length and hash again.
    struct Staged {
        UpdateFeedItem item;
        std::filesystem::path archive;
    };
    std::optional<Staged> staged;

    void begin(bool userInitiated) {
        // A request made while another check runs is dropped, not queued, even when the user makes
        // it during a background check.
        if (!started || closed || session) return;
        canCheck.set(false);
        const auto self = shared_from_this();
        session = Task::spawn(configuration.main, [self, userInitiated] { return self->run(userInitiated); });
    }

    void startSchedule() {
        if (schedule || closed) return;
        const auto self = shared_from_this();
        schedule = Task::spawn(configuration.main, [self] { return self->scheduled(); });
    }

    // Resetting after the cancel lets startSchedule() create a new task when automatic checks are
    // turned on again.
    void stopSchedule() {
        if (schedule) schedule->cancel();
        schedule.reset();
    }

    asio::awaitable<void> scheduled() {
        for (;;) {
            const auto last = configuration.defaults->value(kLastCheckKey);
            // A missing or non-integer value counts as time zero, which makes a check due at once.
            const WallTime lastCheck{std::chrono::milliseconds(last && last->is_number_integer() ? last->get<std::int64_t>() : 0)};
            // If the last check was an hour ago, this is kCheckInterval less one hour; zero or
            // less means the check is overdue and the sleep is skipped.
            const auto wait = lastCheck + kCheckInterval - configuration.clock();
            if (wait > Duration::zero()) co_await configuration.sleep(std::chrono::duration_cast<Duration>(wait));
            // The setting may have changed, or the updater may have been destroyed, during the
            // sleep.
            if (closed || !automatic) co_return;
            // A check under way moves the time of the last one; one the user started counts too.
            if (session) {
                // After the pause the stored time is read afresh. run() has normally written it by
                // then, so the next wait is close to a full interval.
                co_await configuration.sleep(std::chrono::minutes(1));
                continue;
            }
            begin(false);
        }
    }

    // Reads a whole body into memory. The caller picks the error code, so a 404 for the signature
    // becomes signatureInvalid and one for the feed becomes feedUnreadable; errors thrown by the
    // transport pass through unchanged.
    asio::awaitable<std::string> fetch(const std::string& url, std::size_t longest, UpdateError::Code code) {
        HttpRequest request;
        request.url = url;
        request.idleTimeout = kIdleTimeout;
        const HttpProgress unreported;
        HttpStreamedResponse response = co_await configuration.transport->stream(std::move(request), unreported);
        if (!response.head.isSuccess()) {
            throw UpdateError(code, "The update server answered " + std::to_string(response.head.status) + " for " + url + ".");
        }
        std::string body;
        while (auto piece = co_await response.body.next()) {
            body += *piece;
            // Checked for each piece, so an endless body stops soon after the limit. A feed of
            // exactly 1048576 bytes passes, and one byte more throws.
            if (body.size() > longest) throw UpdateError(code, "The update server sent more than expected for " + url + ".");
        }
        co_return body;
    }

    // Writes to a ".partial" file beside the target and renames it only after length, hash and
    // fsync have all succeeded, so the final name never holds an unfinished download from here.
    asio::awaitable<void> download(const UpdateFeedItem& item, bool userInitiated, const std::filesystem::path& into) {
        const auto partial = std::filesystem::path(into.string() + ".partial");
        std::error_code ignored;
        // A partial file left by an interrupted run would make the O_EXCL open below fail. That
        // there is none to remove is no error.
        std::filesystem::remove(partial, ignored);
        FileDescriptor file{::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600)};
        if (file.value < 0) {
            throw UpdateError(UpdateError::Code::downloadFailed, "The update could not be saved in " + into.parent_path().string() + ".");
        }
        try {
            HttpRequest request;
            request.url = item.url;
            request.idleTimeout = kIdleTimeout;
            const HttpProgress unreported;
        HttpStreamedResponse response = co_await configuration.transport->stream(std::move(request), unreported);
            if (closed) co_return;
            if (!response.head.isSuccess()) {
                throw UpdateError(UpdateError::Code::downloadFailed,
                                  "The update server answered " + std::to_string(response.head.status) + " for the archive.");
            }
            // The total comes from the signed feed, not from the server's response.
            if (userInitiated) driver.showDownloadDidReceiveExpectedContentLength(item.length);
            Sha256Hasher hasher;
            std::uint64_t received = 0;
            while (auto piece = co_await response.body.next()) {
                if (closed) co_return;
                received += piece->size();
                // Tested before the piece is hashed or written, so the disk never takes more than
                // the feed names. With a length of 1000 and 990 bytes received, a piece of 20
                // gives 1010 and throws.
                if (received > item.length) {
                    throw UpdateError(UpdateError::Code::archiveMismatch, "The update's archive is longer than the " +
                                                                              std::to_string(item.length) + " bytes the feed names.");
                }
                hasher.add(*piece);
                // Pieces of a download are small; the page cache takes them without a wait.
                writeAll(file.value, *piece);
                if (userInitiated) driver.showDownloadDidReceiveData(piece->size());
            }
            // The loop above catches only an archive that is too long; a connection that ends
            // early shows up here.
            if (received != item.length) {
                throw UpdateError(UpdateError::Code::archiveMismatch, "The update's archive is " + std::to_string(received) +
                                                                          " bytes, not the " + std::to_string(item.length) +
                                                                          " the feed names.");
            }
            if (lowercaseHex(hasher.finish()) != item.sha256) {
                throw UpdateError(UpdateError::Code::archiveMismatch, "The update's archive does not match the feed's SHA-256.");
            }
            // The data must reach the disk before the rename, or a crash could leave the final
            // name on an incomplete file.
            if (::fsync(file.value) != 0) throw UpdateError(UpdateError::Code::downloadFailed, "The update could not be saved.");
            std::filesystem::rename(partial, into);
        } catch (...) {
            std::filesystem::remove(partial, ignored);
            throw;
        }
    }

    // Reads and checks the feed; the newest item when it is newer than the running version.
    asio::awaitable<UpdateFeedItem> newestOffer() {
        const std::string bytes = co_await fetch(feed, kLongestFeed, UpdateError::Code::feedUnreadable);
        // The temporary address lives until this await completes, which matters because fetch()
        // takes it by reference.
        const std::string signature = co_await fetch(feed + ".sig", kLongestSignature, UpdateError::Code::signatureInvalid);
        // The signature holds before a byte of the feed is read.
        verifyFeedSignature(key, bytes, signature);
        const UpdateFeed parsed = UpdateFeed::parse(bytes);
        const auto seen = configuration.defaults->value(kSerialKey);
        // Guards against an old feed with a valid signature being served again. With 7 stored,
        // serial 6 throws while 7 and 8 pass.
        if (seen && seen->is_number_integer() && parsed.serial < seen->get<std::int64_t>()) {
            throw UpdateError(UpdateError::Code::feedOlderThanSeen, "The update feed is older than one seen before.");
        }
        // Stored before the version is judged, so a feed that brings no update still raises the
        // lowest serial accepted from now on.
        configuration.defaults->setValue(kSerialKey, parsed.serial);
        const UpdateFeedItem* newest = parsed.newest();
        // A feed without items gives 0 and so ends as noUpdateFound, the same as one whose newest
        // version is already running.
        const int order = newest ? compareVersions(newest->version, configuration.runningVersion) : 0;
        if (order < 0) {
            throw UpdateError(UpdateError::Code::downgrade, "The update feed offers " + newest->version + ", older than this " +
                                                                configuration.runningVersion + ".");
        }
        if (order == 0) {
            throw UpdateError(UpdateError::Code::noUpdateFound, "Velmo " + configuration.runningVersion + " is the newest version.");
        }
        // The signature covers the feed's text, but the archive address inside it still has to be
        // HTTPS.
        if (!isHttps(newest->url)) {
            throw UpdateError(UpdateError::Code::insecureAddress, "The update's archive is not offered over HTTPS.");
        }
        // Copies the item, since newest points into parsed, which ends with this coroutine.
        co_return *newest;
    }

    // One complete check. Failures of the steps end in the catch below and go through report(); a
    // check that is declined or closed returns early instead.
    asio::awaitable<void> run(bool userInitiated) {
        // Keeps the core alive across the awaits below, even if the updater is destroyed
        // meanwhile.
        const auto self = shared_from_this();
        // True only while the archive is being fetched; it decides whether report() treats a
        // background failure as a failed download or an aborted check.
        bool downloading = false;
        std::optional<UpdateFeedItem> offered;
        std::exception_ptr failure;
        try {
            if (userInitiated) driver.showUserInitiatedUpdateCheck([self] {
                if (self->session) self->session->cancel();
            });
            // Written before the feed is fetched, so a failed check counts as well and the
            // schedule waits a full interval instead of retrying at once.
            configuration.defaults->setValue(kLastCheckKey, millisecondsOf(configuration.clock()));
            offered = co_await newestOffer();
            if (closed) co_return;
            const UpdateItem item{offered->version, offered->displayVersion};
            const auto archive = configuration.staging / (offered->version + ".tar.xz");
            // The same offer staged earlier in this run is used again without a second download.
            const bool isStaged = staged && staged->item == *offered;
            if (userInitiated) {
                std::optional<UpdateChoice> choice;
                // The silent driver answers a found update at once.
                driver.showUpdateFound(item, isStaged ? UpdateStage::downloaded : UpdateStage::notDownloaded,
                                       [&choice](UpdateChoice answer) { choice = answer; });
                // No answer counts as a refusal, because an empty optional differs from install.
                if (choice != UpdateChoice::install) {
                    driver.dismissUpdateInstallation();
                    finish();
                    co_return;
                }
            }
            if (!isStaged) {
                downloading = true;
                // Drops the older staged update first: if this download fails or is cut short,
                // nothing is left for installAtQuit() to install.
                staged.reset();
                if (userInitiated) driver.showDownloadInitiated([self] {
                    if (self->session) self->session->cancel();
                });
                co_await download(*offered, userInitiated, archive);
                if (closed) co_return;
                staged = Staged{*offered, archive};
                downloading = false;
            }
            updatesLog().notice("Update %{public}s is staged", offered->version);
            // Runs before the callbacks are handed out, so a new check is already possible when
            // the driver or delegate is called.
            finish();
            // A driver or delegate may keep its callback for long; a weak pointer does not prolong
            // the core's life, and a late answer then does nothing.
            const std::weak_ptr<Core> weak = self;
            if (userInitiated) {
                // Another answer changes nothing here: the update stays staged and is still
                // installed at termination.
                driver.showReadyToInstallAndRelaunch([weak](UpdateChoice choice) {
                    if (const auto core = weak.lock(); core && choice == UpdateChoice::install) core->installNow();
                });
            } else {
                // The callback is only for installing sooner; without it the staged update waits
                // for the quit.
                delegate.willInstallUpdateOnQuit(item, [weak] {
                    if (const auto core = weak.lock()) core->installNow();
                });
            }
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }
        // The destructor's cancel can end up here as an exception, and then there is nobody left
        // to tell.
        if (closed) co_return;
        finish();
        report(failure, userInitiated, downloading ? offered : std::nullopt);
    }

    // Emptying session lets begin() accept the next check. It may run twice in one check, when a
    // step after the first call throws.
    void finish() {
        session.reset();
        if (!closed) canCheck.set(true);
    }

    // Rethrows the stored exception to sort it by type. Cancellation is never shown as an error:
    // it closes the user's window or, in the background, passes without a word to the delegate.
    void report(const std::exception_ptr& failure, bool userInitiated, const std::optional<UpdateFeedItem>& downloading) {
        bool cancelled = false;
        bool nothingNew = false;
        try {
            std::rethrow_exception(failure);
        } catch (const UrlError& url) {
            cancelled = url.code() == UrlError::Code::cancelled;
        } catch (const UpdateError& update) {
            nothingNew = update.code() == UpdateError::Code::noUpdateFound;
        } catch (...) {
            // Any other error is reported below as it is, or found to be the task's cancellation.
        }
        // A cancel can surface in two forms, as the transport's UrlError or as asio's aborted
        // operation.
        if (cancelled || isCancelledError(failure)) {
            if (userInitiated) driver.dismissUpdateInstallation();
            return;
        }
        updatesLog().notice("The update check ended: %{public}s", localizedDescription(failure));
        if (userInitiated) {
            if (nothingNew) driver.showUpdateNotFound(failure, [] {});
            else driver.showUpdaterError(failure, [] {});
        } else if (downloading) {
            delegate.didFailToDownloadUpdate(UpdateItem{downloading->version, downloading->displayVersion}, failure);
        } else {
            // Background checks that find nothing new arrive here too, with noUpdateFound as the
            // failure.
            delegate.didAbortWithError(failure);
        }
    }

    static bool isCancelledError(const std::exception_ptr& error);

    // The user asked to restart into the staged update: this build must be able to replace itself.
    void installNow() {
        // The callback may come late, when a newer check has already dropped the staged update.
        if (closed || !staged) return;
        if (configuration.place.kind != UpdateInstallPlace::Kind::perUser) {
            const auto refusal = std::make_exception_ptr(
                UpdateError(UpdateError::Code::notInstalled, "This build is not installed, so it cannot replace itself."));
            driver.showUpdaterError(refusal, [] {});
            return;
        }
        // Nothing is installed here. The flag is set before terminate is called, because
        // installAtQuit() reads it when applicationWillTerminate() runs.
        restartAsked = true;
        if (configuration.terminate) configuration.terminate();
    }

    // Runs to the end without awaiting, since the process is about to exit. Failures are logged
    // and shown but not thrown to the caller.
    void installAtQuit() {
        if (!staged) return;
        if (configuration.place.kind != UpdateInstallPlace::Kind::perUser) {
            updatesLog().notice("Update %{public}s stays staged: %{public}s", staged->item.version,
                         std::string_view("This build is not installed, so it cannot replace itself."));
            return;
        }
        driver.showInstallingUpdate(true, [] {});
        try {
            const auto [length, digest] = measure(staged->archive);
            // Compares against the item from the verified feed, so a file altered or replaced
            // since the download is refused.
            if (length != staged->item.length || digest != staged->item.sha256) {
                throw UpdateError(UpdateError::Code::archiveMismatch, "The downloaded update changed after it was checked.");
            }
            const auto program = installUpdate(staged->archive, configuration.place.library, staged->item.version);
            std::error_code ignored;
            // Removed only after installUpdate() has returned; if it throws, both the archive and
            // staged remain. A failed removal does not undo the install.
            std::filesystem::remove(staged->archive, ignored);
            updatesLog().notice("Update %{public}s is installed", staged->item.version);
            staged.reset();
            if (restartAsked && configuration.relaunch) configuration.relaunch(program);
        } catch (...) {
            const auto failure = std::current_exception();
            updatesLog().error("The update was not installed: %{public}s", localizedDescription(failure));
            driver.showUpdaterError(failure, [] {});
        }
    }
};

// A system_error with another code, such as a refused connection, gives false and is reported as a
// real failure.
bool SignedFeedUpdater::Core::isCancelledError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::system_error& system) {
        return system.code() == asio::error::operation_aborted;
    } catch (...) {
        // Only asio's abort is a cancellation; the caller reports any other error itself.
        return false;
    }
}

SignedFeedUpdater::SignedFeedUpdater(Configuration configuration, UpdateUserDriving& driver,
                                     UpdateFrameworkDelegating& delegate)
    : core_(std::make_shared<Core>(std::move(configuration), driver, delegate)) {}

SignedFeedUpdater::~SignedFeedUpdater() {
    // Set before the cancels, so a check that resumes because of them sees it and leaves the
    // driver and delegate alone.
    core_->closed = true;
    core_->stopSchedule();
    if (core_->session) core_->session->cancel();
}

// Throws on a bad key, a packaged copy or an address without HTTPS before anything is stored, so
// started stays false and checks remain refused.
void SignedFeedUpdater::start() {
    Core& core = *core_;
    const auto key = decodeUpdatePublicKey(core.configuration.publicKey);
    if (!key) throw UpdateError(UpdateError::Code::badConfiguration, "The update signing key is not an Ed25519 public key.");
    if (core.configuration.place.kind == UpdateInstallPlace::Kind::packaged) {
        throw UpdateError(UpdateError::Code::badConfiguration, "This copy of Velmo is updated by the package manager.");
    }
    const auto given = core.delegate.feedURLString();
    // The delegate's address wins; none, or an empty one, falls back to the configuration.
    const std::string feed = given && !given->empty() ? *given : core.configuration.feed;
    if (!isHttps(feed)) throw UpdateError(UpdateError::Code::insecureAddress, "The update feed is not an HTTPS address.");
    std::error_code error;
    std::filesystem::create_directories(core.configuration.staging.parent_path(), error);
    makePrivateDirectory(core.configuration.staging);
    core.key = *key;
    core.feed = feed;
    auto& defaults = *core.configuration.defaults;
    // On a first run the clock starts now, so the first scheduled check comes one interval later.
    // Without this the missing value would read as time zero and be due at once.
    if (!defaults.value(kLastCheckKey)) defaults.setValue(kLastCheckKey, millisecondsOf(core.configuration.clock()));
    const auto automatic = defaults.value(kAutomaticKey);
    // Only a stored boolean counts as the user's decision; a missing value or one of another type
    // leads to the question.
    if (automatic && automatic->is_boolean()) {
        core.automatic = automatic->get<bool>();
    } else {
        const std::weak_ptr<Core> weak = core_;
        core.driver.showUpdatePermissionRequest([weak](UpdatePermission permission) {
            if (const auto self = weak.lock()) {
                self->automatic = permission.automaticChecks;
                self->configuration.defaults->setValue(kAutomaticKey, permission.automaticChecks);
            }
        });
    }
    // Precedes canCheck, so an observer that reacts by asking for a check is not turned away by
    // begin().
    core.started = true;
    core.canCheck.set(true);
    if (core.automatic) core.startSchedule();
}

Observable<bool>& SignedFeedUpdater::canCheckForUpdates() { return core_->canCheck; }

void SignedFeedUpdater::checkForUpdates() { core_->begin(true); }

bool SignedFeedUpdater::automaticallyChecksForUpdates() const { return core_->automatic; }

void SignedFeedUpdater::setAutomaticallyChecksForUpdates(bool checks) {
    core_->automatic = checks;
    core_->configuration.defaults->setValue(kAutomaticKey, checks);
    // Before start() the choice is only stored; start() reads it back and begins the schedule
    // itself.
    if (!core_->started) return;
    if (checks) core_->startSchedule();
    else core_->stopSchedule();
}

void SignedFeedUpdater::applicationWillTerminate() {
    core_->stopSchedule();
    // A download cut off here leaves nothing staged, as run() cleared it beforehand. If only the
    // feed was being read, an update staged earlier is still installed below.
    if (core_->session) core_->session->cancel();
    core_->installAtQuit();
}

// An empty path means that nothing is staged.
std::filesystem::path SignedFeedUpdater::stagedArchive() const {
    return core_->staged ? core_->staged->archive : std::filesystem::path();
}

std::filesystem::path standardUpdateStaging() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    std::filesystem::path base = cache ? std::filesystem::path(cache) : std::filesystem::path();
    // A relative XDG_CACHE_HOME is ignored like an unset one. With HOME at /home/me the result is
    // /home/me/.cache/velmo/updates.
    if (base.empty() || !base.is_absolute()) {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home ? home : "/") / ".cache";
    }
    return base / "velmo" / "updates";
}

}  // namespace velmo
