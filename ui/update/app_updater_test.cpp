/*
 * Runs a real AppUpdater against a scripted engine that records calls, from the decision at start
 * through the phase table to failures and restarts. UpdaterHarness replaces the three environment
 * hooks, so quitting only adds to a count and standard error lines are collected in a vector. The
 * tests then send events straight to handle, or change the engine's flag, and read the phase, the
 * lines and the log. A LogCapture that is to see the start messages must be created before the
 * harness, because the decision is made while the harness is constructed.
 */
#include "ui/update/app_updater.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/log/log_capture.hpp"
#include "platform/net/url_error.hpp"
#include "ui/update/scripted_update_framework.hpp"
#include "ui/update/update_error.hpp"

namespace velmo {
namespace {

using UpdaterState = AppUpdater::State;
using UpdaterPhase = AppUpdater::Phase;

// The decision only asks whether the key is blank or begins with "$(", so this text passes it.
constexpr const char* kKey = "9KlMCAk+z1gxIHV6WYmiyhP+kcVPUQ8gwWks9U9w6/w=";

// The baseline that ends in the state on: a filled key, a feed, a program outside /usr and no
// scripted argument. Tests change single fields of it, so a different outcome comes from those
// fields.
AppUpdater::Inputs updatesOnInputs() {
    return {.publicKey = kKey, .builtInFeed = "https://updates.example.com/feed.json", .program = "/home/u/build/velmo"};
}

// The hooks capture this, so a harness has to stay where it was constructed; copying or moving it
// would leave them pointing at the old object. updater is declared last and so is destroyed first,
// while the lines and the count that its hooks write to still exist.
struct UpdaterHarness {
    // A shared slot that the factory fills when the updater asks for an engine. It stays null when
    // updates are off or faked, which is how tests see that no engine was made. The updater owns
    // the engine; the slot only points to it.
    std::shared_ptr<ScriptedUpdateFramework*> made = std::make_shared<ScriptedUpdateFramework*>(nullptr);
    std::vector<std::string> lines;
    int terminations = 0;
    std::shared_ptr<AppUpdater> updater;

    explicit UpdaterHarness(const AppUpdater::Inputs& inputs, std::exception_ptr startFailure = nullptr) {
        AppUpdater::Environment environment;
        environment.makeFramework = ScriptedUpdateFramework::factory(made, startFailure);
        environment.terminate = [this] { ++terminations; };
        environment.writeStandardError = [this](std::string_view line) { lines.emplace_back(line); };
        updater = AppUpdater::make(inputs, std::move(environment));
    }
    // Valid only after an engine was made; in an off or faked state this would dereference null.
    ScriptedUpdateFramework& framework() const { return **made; }
};

// Failed carries an exception_ptr, so the error is wrapped without being thrown. The text is what
// the log shows, while the scripted line adds the type and the code.
std::exception_ptr updateFailure(std::string text = "The feed's signature does not match.") {
    return std::make_exception_ptr(UpdateError(UpdateError::Code::signatureInvalid, text));
}

// Looks for a whole message equal to the text, not for a part of one, so the prefix and the error
// text must both be given.
bool updateLogged(const LogCapture& capture, std::string_view text) {
    const auto messages = capture.messages();
    return std::ranges::find(messages, std::string(text)) != messages.end();
}

}  // namespace

TEST(AppUpdater, DecidesOnceInOrderFakeSwitchKeyScriptedRunPlaceAndFeed) {
    // Returns a changed copy of the baseline, so no row affects another.
    const auto with = [](auto change) {
        AppUpdater::Inputs inputs = updatesOnInputs();
        change(inputs);
        return inputs;
    };
    // Rows that set several fields pin the order of the rules: the first has no key and a scripted
    // argument, yet is faked and not scripted, because the fake switch returns before either is
    // read. "Ready" with a capital is ignored, since the comparison is exact. The two scripted
    // rows with an override differ only in its text: an empty one leaves updates off, a filled one
    // turns them on and marks the run as scripted.
    const struct {
        const char* name;
        AppUpdater::Inputs inputs;
        UpdaterState state;
        UpdaterPhase phase;
        bool isScripted;
    } cases[] = {
        {"ready wins over a missing key and a scripted run",
         with([](auto& i) { i.fakeSwitch = "ready", i.publicKey.reset(), i.hasScriptedArgument = true; }), UpdaterState::faked,
         UpdaterPhase::ready("0.2"), false},
        {"failed", with([](auto& i) { i.fakeSwitch = "failed"; }), UpdaterState::faked, UpdaterPhase::failed(), false},
        {"another switch value is ignored", with([](auto& i) { i.fakeSwitch = "Ready"; }), UpdaterState::on, UpdaterPhase::idle(), false},
        {"no key", with([](auto& i) { i.publicKey.reset(); }), UpdaterState::offWithoutPublicKey, UpdaterPhase::idle(), false},
        {"blank key", with([](auto& i) { i.publicKey = " \n\t \r\n"; }), UpdaterState::offWithoutPublicKey, UpdaterPhase::idle(), false},
        {"unfilled key", with([](auto& i) { i.publicKey = "  $(VELMO_UPDATE_PUBLIC_KEY)"; }), UpdaterState::offWithoutPublicKey,
         UpdaterPhase::idle(), false},
        {"scripted run", with([](auto& i) { i.hasScriptedArgument = true; }), UpdaterState::offInScriptedRun, UpdaterPhase::idle(), false},
        {"scripted run with an empty override", with([](auto& i) { i.hasScriptedArgument = true, i.feedOverride = ""; }),
         UpdaterState::offInScriptedRun, UpdaterPhase::idle(), false},
        {"scripted run with an override",
         with([](auto& i) { i.hasScriptedArgument = true, i.feedOverride = "https://127.0.0.1:9/feed.json"; }), UpdaterState::on,
         UpdaterPhase::idle(), true},
        {"under /usr", with([](auto& i) { i.program = "/usr/lib/velmo/velmo"; }), UpdaterState::offPackaged, UpdaterPhase::idle(), false},
        {"no feed", with([](auto& i) { i.builtInFeed = " "; }), UpdaterState::offWithoutFeed, UpdaterPhase::idle(), false},
        {"an override stands in for the feed",
         with([](auto& i) { i.builtInFeed = "", i.feedOverride = "https://127.0.0.1:9/feed.json"; }), UpdaterState::on,
         UpdaterPhase::idle(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        UpdaterHarness harness(c.inputs);
        EXPECT_EQ(harness.updater->state(), c.state);
        EXPECT_EQ(harness.updater->phase.get(), c.phase);
        EXPECT_EQ(harness.updater->isScripted(), c.isScripted);
        const bool on = c.state == UpdaterState::on;
        // The engine must exist exactly when the state is on; the next check asks the same of the
        // updater's own pointer.
        EXPECT_EQ(*harness.made != nullptr, on);
        EXPECT_EQ(harness.updater->updater() != nullptr, on);
        if (on) {
            EXPECT_EQ(harness.framework().record().starts, 1);
            EXPECT_TRUE(updateLogged(capture, "Updates are on"));
            // The engine sees the delegate through a more general type. startFramework passes an
            // UpdaterDelegate, so the downcast is valid. Its feed must equal the override, which
            // is none when only the built-in feed was given.
            const auto& delegate = static_cast<UpdaterDelegate&>(harness.framework().delegate);
            EXPECT_EQ(delegate.feed, c.inputs.feedOverride);
        } else if (c.state == UpdaterState::faked) {
            EXPECT_TRUE(updateLogged(capture, "Updates are faked: " + *c.inputs.fakeSwitch));
            EXPECT_FALSE(harness.updater->canCheckForUpdates.get());
        } else {
            EXPECT_TRUE(updateLogged(capture, "Updates are off: " + std::string(AppUpdater::stateName(c.state))));
        }
    }
    EXPECT_EQ(AppUpdater::stateText(UpdaterState::offPackaged), "This copy of Velmo is updated by the package manager.");
}

TEST(AppUpdater, MirrorsTheCanCheckFlagAndChecksOnlyWhenItHolds) {
    UpdaterHarness harness(updatesOnInputs());
    // The scripted engine starts with its flag false, so this first check must stop before the
    // engine and leave the count at 0.
    EXPECT_FALSE(harness.updater->canCheckForUpdates.get());
    harness.updater->check();
    EXPECT_EQ(harness.framework().record().checks, 0);

    harness.updater->handle({UpdateEvent::Failed{updateFailure()}});
    ASSERT_EQ(harness.updater->phase.get(), UpdaterPhase::failed());
    harness.updater->check();
    EXPECT_EQ(harness.updater->phase.get(), UpdaterPhase::failed()) << "a failure stays while no check may start";

    // Nothing is called on the updater here: the new value arrives through the subscription made
    // in startFramework.
    harness.framework().setCanCheck(true);
    EXPECT_TRUE(harness.updater->canCheckForUpdates.get());
    harness.updater->check();
    EXPECT_EQ(harness.framework().record().checks, 1);
    // Idle rather than checking, because check itself only clears the failure. The phase moves to
    // checking when a Checking event comes, and the scripted engine sends none here.
    EXPECT_EQ(harness.updater->phase.get(), UpdaterPhase::idle());
    harness.framework().setCanCheck(false);
    EXPECT_FALSE(harness.updater->canCheckForUpdates.get());
}

TEST(AppUpdater, AFakedFailureTurnsIdleOnCheckAndNothingElse) {
    // No key is needed, as the fake switch is decided first. With no engine, only the faked branch
    // of check can act.
    UpdaterHarness harness(AppUpdater::Inputs{.fakeSwitch = "failed"});
    harness.updater->check();
    EXPECT_EQ(harness.updater->phase.get(), UpdaterPhase::idle());
    EXPECT_EQ(*harness.made, nullptr);
}

// The factory is given the error, and start() fails with it. startFramework catches it, so make
// still returns a usable updater. The line "Updates are on" follows start() in the same try block
// and is therefore skipped.
TEST(AppUpdater, AnEngineThatDoesNotStartLeavesTheStateOnWithOneErrorLine) {
    LogCapture capture;
    UpdaterHarness harness(updatesOnInputs(), updateFailure("The update signing key is not an Ed25519 public key."));
    EXPECT_EQ(harness.updater->state(), UpdaterState::on);
    EXPECT_EQ(harness.updater->phase.get(), UpdaterPhase::idle());
    EXPECT_TRUE(updateLogged(capture, "The updater did not start: The update signing key is not an Ed25519 public key."));
    EXPECT_FALSE(updateLogged(capture, "Updates are on"));
}

// Checks 7 events against 5 starting phases, each of the 35 pairs on a new updater, so nothing
// carries over from one pair to the next.
TEST(AppUpdater, EveryEventMovesThePhaseAsTheTableSays) {
    const std::vector<UpdaterPhase> phases = {UpdaterPhase::idle(), UpdaterPhase::checking(), UpdaterPhase::downloading(), UpdaterPhase::ready("1.5"),
                                       UpdaterPhase::failed()};
    const auto ready = [] { return UpdateEvent{UpdateEvent::Ready{"1.6", [] {}}}; };
    const struct {
        const char* name;
        // A function rather than a stored event, because handle takes its event by value and moves
        // the install action out of it; each column gets a new one.
        std::function<UpdateEvent()> event;
        // The columns follow the order of phases above. NothingNew and Ended differ only in the
        // last column: the first clears a failure, the second keeps it. Installing uses the list
        // of phases itself as its result, since it changes none. The ready column stays at 1.5
        // except after Failed and a newer Ready.
        std::vector<UpdaterPhase> after;  // one per phase above
    } rows[] = {
        {"checking", [] { return UpdateEvent{UpdateEvent::Checking{}}; },
         {UpdaterPhase::checking(), UpdaterPhase::checking(), UpdaterPhase::checking(), UpdaterPhase::ready("1.5"), UpdaterPhase::checking()}},
        {"downloading", [] { return UpdateEvent{UpdateEvent::Downloading{}}; },
         {UpdaterPhase::downloading(), UpdaterPhase::downloading(), UpdaterPhase::downloading(), UpdaterPhase::ready("1.5"), UpdaterPhase::downloading()}},
        {"nothingNew", [] { return UpdateEvent{UpdateEvent::NothingNew{}}; },
         {UpdaterPhase::idle(), UpdaterPhase::idle(), UpdaterPhase::idle(), UpdaterPhase::ready("1.5"), UpdaterPhase::idle()}},
        {"ended", [] { return UpdateEvent{UpdateEvent::Ended{}}; },
         {UpdaterPhase::idle(), UpdaterPhase::idle(), UpdaterPhase::idle(), UpdaterPhase::ready("1.5"), UpdaterPhase::failed()}},
        {"installing", [] { return UpdateEvent{UpdateEvent::Installing{true}}; }, phases},
        {"failed", [] { return UpdateEvent{UpdateEvent::Failed{updateFailure()}}; },
         {UpdaterPhase::failed(), UpdaterPhase::failed(), UpdaterPhase::failed(), UpdaterPhase::failed(), UpdaterPhase::failed()}},
        {"ready", ready, std::vector<UpdaterPhase>(5, UpdaterPhase::ready("1.6"))},
    };
    for (const auto& row : rows) {
        for (std::size_t column = 0; column < phases.size(); ++column) {
            SCOPED_TRACE(std::string(row.name) + " in phase " + std::to_string(column));
            UpdaterHarness harness(updatesOnInputs());
            int installs = 0;
            // Every column starts from its phase as events reach it; ready keeps an install action.
            if (phases[column].kind == UpdaterPhase::Kind::ready) {
                // Setting the phase directly would leave no install action behind, and the check
                // at the end of the loop would then take the faked path of restartToUpdate.
                harness.updater->handle({UpdateEvent::Ready{"1.5", [&installs] { ++installs; }}});
            } else if (phases[column].kind == UpdaterPhase::Kind::failed) {
                harness.updater->handle({UpdateEvent::Failed{updateFailure()}});
            } else {
                // Idle, checking and downloading keep no data beside the phase, so it can be set
                // without an event.
                harness.updater->phase.set(phases[column]);
            }
            ASSERT_EQ(harness.updater->phase.get(), phases[column]);
            harness.updater->handle(row.event());
            EXPECT_EQ(harness.updater->phase.get(), row.after[column]);
            // Applies where version 1.5 outlived the event: checking, downloading, nothingNew,
            // ended and installing. A count of 1 shows that the event left the action in place as
            // well as the phase.
            if (phases[column].kind == UpdaterPhase::Kind::ready && row.after[column] == UpdaterPhase::ready("1.5")) {
                // The kept install action is still the one that runs.
                harness.updater->restartToUpdate();
                EXPECT_EQ(installs, 1);
            }
        }
    }
}

TEST(AppUpdater, AConnectionFailureGivesIdleButIsLoggedAndDropsTheInstall) {
    const UrlError::Code connectionCodes[] = {
        UrlError::Code::notConnectedToInternet, UrlError::Code::networkConnectionLost, UrlError::Code::timedOut,
        UrlError::Code::cannotFindHost,         UrlError::Code::cannotConnectToHost,   UrlError::Code::dnsLookupFailed,
        UrlError::Code::internationalRoamingOff, UrlError::Code::dataNotAllowed,
    };
    for (const auto code : connectionCodes) {
        SCOPED_TRACE(static_cast<int>(code));
        LogCapture capture;
        UpdaterHarness harness(updatesOnInputs());
        int installs = 0;
        // Starting from ready makes both effects visible: the phase has to leave ready, and the
        // kept action must no longer run.
        harness.updater->handle({UpdateEvent::Ready{"1.5", [&installs] { ++installs; }}});
        // Wrapped once, as the engine's own errors wrap the transport's.
        std::exception_ptr wrapped;
        try {
            try {
                throw UrlError(code);
            } catch (...) {
                // throw_with_nested attaches the exception being handled, so it has to be called
                // inside the inner catch block. The outer error is then an UpdateError with the
                // UrlError within it, and the connection code is found only by looking into the
                // nested one.
                std::throw_with_nested(UpdateError(UpdateError::Code::downloadFailed, "The update could not be fetched."));
            }
        } catch (...) {
            wrapped = std::current_exception();
        }
        harness.updater->handle({UpdateEvent::Failed{wrapped}});
        EXPECT_EQ(harness.updater->phase.get(), UpdaterPhase::idle());
        // The log takes the outer error's text, even though the phase goes back to idle as if
        // nothing had failed.
        EXPECT_TRUE(updateLogged(capture, "Update failed: The update could not be fetched."));
        // The phase is idle by now, so restartToUpdate returns at its first test.
        harness.updater->restartToUpdate();
        EXPECT_EQ(installs, 0);
    }
    // Not a connection failure: the server's certificate is not trusted.
    UpdaterHarness harness(updatesOnInputs());
    // Given without a wrapper, so the result depends on the code alone: this one counts as a real
    // failure and must be shown.
    harness.updater->handle({UpdateEvent::Failed{std::make_exception_ptr(UrlError(UrlError::Code::serverCertificateUntrusted))}});
    EXPECT_EQ(harness.updater->phase.get(), UpdaterPhase::failed());
}

TEST(AppUpdater, TwoReadyEventsKeepOnlyTheSecond) {
    UpdaterHarness harness(updatesOnInputs());
    std::vector<std::string> installed;
    // Each action records its own version, so the list shows which one ran and not just that one
    // did.
    harness.updater->handle({UpdateEvent::Ready{"1.5", [&installed] { installed.push_back("1.5"); }}});
    harness.updater->handle({UpdateEvent::Ready{"1.6", [&installed] { installed.push_back("1.6"); }}});
    EXPECT_EQ(harness.updater->phase.get(), UpdaterPhase::ready("1.6"));
    harness.updater->restartToUpdate();
    EXPECT_EQ(installed, std::vector<std::string>{"1.6"});
    EXPECT_TRUE(harness.lines.empty()) << "an ordinary run writes nothing on standard error";
}

TEST(AppUpdater, AScriptedRunWritesItsLinesAndQuitsToInstall) {
    AppUpdater::Inputs inputs = updatesOnInputs();
    // Both fields are needed: the argument alone would turn updates off, and the override alone
    // would leave the run unscripted.
    inputs.hasScriptedArgument = true;
    inputs.feedOverride = "https://127.0.0.1:9/feed.json";
    UpdaterHarness harness(inputs);
    ASSERT_TRUE(harness.updater->isScripted());
    int installs = 0;
    harness.updater->handle({UpdateEvent::Ready{"1.5", [&installs] { ++installs; }}});
    // Only adds a line. The phase stays ready, which the restart below depends on.
    harness.updater->handle({UpdateEvent::Installing{false}});
    harness.updater->restartToUpdate();
    // In a scripted run the kept action is left alone and terminate is called instead. The harness
    // only counts that call, so the test can go on and send one more event.
    EXPECT_EQ(installs, 0);
    EXPECT_EQ(harness.terminations, 1);
    EXPECT_EQ(harness.updater->phase.get(), UpdaterPhase::ready("1.5"));
    harness.updater->handle({UpdateEvent::Failed{updateFailure("The feed's signature does not match.")}});
    // The lines come in the order of the calls, each with its own line break. The last has the
    // error's type and code before the text, unlike the log message.
    EXPECT_EQ(harness.lines, (std::vector<std::string>{
                                 "velmo-update: ready 1.5\n",
                                 "velmo-update: installing, terminated false\n",
                                 "velmo-update: quitting to install\n",
                                 "velmo-update: failed UpdateError(3001): The feed's signature does not match.\n",
                             }));
}

TEST(AppUpdater, RestartWithAFakedUpdateOnlySaysSoAndWithoutAReadyUpdateDoesNothing) {
    LogCapture capture;
    // No engine is made and no install action is kept, so the restart reaches the end of
    // restartToUpdate, which writes its line even in an unscripted run.
    UpdaterHarness faked(AppUpdater::Inputs{.fakeSwitch = "ready"});
    faked.updater->restartToUpdate();
    EXPECT_EQ(faked.lines, std::vector<std::string>{"velmo-update: restart requested\n"});
    EXPECT_TRUE(updateLogged(capture, "Restart to update asked for, with a faked update"));
    // The faked update remains ready, so a restart can be asked for again.
    EXPECT_EQ(faked.updater->phase.get(), UpdaterPhase::ready("0.2"));

    // Here updates are on but none is ready, so restartToUpdate returns before it writes a line or
    // asks to quit.
    UpdaterHarness idle(updatesOnInputs());
    idle.updater->restartToUpdate();
    EXPECT_TRUE(idle.lines.empty());
    EXPECT_EQ(idle.terminations, 0);
}

}  // namespace velmo
