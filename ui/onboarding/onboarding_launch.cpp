#include "ui/onboarding/onboarding_launch.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/async/clock.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/defaults/write_behind_defaults.hpp"
#include "platform/log/logger.hpp"
#include "ui/onboarding/defaults_onboarding_storage.hpp"
#include "ui/onboarding/transient_onboarding_storage.hpp"

namespace velmo {
namespace {

// Built on first use and then shared; the language makes that first initialisation happen once
// even when threads race for it.
const Logger& launchLog() {
    static const Logger logger("velmo", "onboarding");
    return logger;
}

// The long names a launch option gives a forced state's first two planned spaces, to show how the
// cards and the sidebar cope with them.
constexpr std::string_view kLongNames[] = {
    "Work and everything around the studio in Hamburg",
    "Wissenschaftskommunikationsforschungsgruppe",
};

std::shared_ptr<OnboardingStorage> storageFor(const OnboardingOptions& options, const OnboardingDefaults& defaults) {
    // A named store comes before the other options, so even a forced step is kept in it. If it
    // cannot be opened, the error is logged and the choice goes on below as if no store had been
    // named.
    if (options.store) {
        if (auto suite = defaults.openStore ? defaults.openStore(*options.store) : nullptr) {
            return std::make_shared<DefaultsOnboardingStorage>(std::move(suite));
        }
        launchLog().error("The first run's store option names no store it can open; its state is kept as without it");
    }
    // Forced runs keep their state in the transient storage, so they do not overwrite the progress
    // saved in the standard defaults.
    if (options.mode == OnboardingOptions::Mode::always || options.step || options.introTime) {
        return std::make_shared<TransientOnboardingStorage>();
    }
    return std::make_shared<DefaultsOnboardingStorage>(defaults.standard);
}

std::optional<OnboardingState> initialState(const OnboardingOptions& options, OnboardingStorage& storage) {
    // An intro time forces the intro even when the options also name a step.
    std::optional<OnboardingStep> forced = options.introTime ? std::optional(OnboardingStep::intro) : options.step;
    if (forced) {
        OnboardingState state(*forced, options.answers);
        if (options.usesLongNames) {
            OnboardingPlan plan = state.plan();
            // The ids are copied before any renaming, so each rename finds its space by id
            // whatever the earlier one did to the list. A plan with one space gets one long name;
            // an empty plan gets none.
            std::vector<std::string> ids;
            for (std::size_t index = 0; index < plan.spaces.size() && index < std::size(kLongNames); ++index) {
                ids.push_back(plan.spaces[index].id);
            }
            for (std::size_t index = 0; index < ids.size(); ++index) plan.rename(ids[index], kLongNames[index]);
            state.editedPlan = std::move(plan);
            // The edited plan is stored together with the answers it was made for.
            state.editedFor = state.answers;
        }
        return state;
    }
    // Skipping the intro matters only for a fresh start: when the storage already holds a state,
    // that state wins and nothing is forced here.
    if (options.skipsIntro && !storage.load()) {
        OnboardingState state;
        state.step = OnboardingStep::welcome;
        return state;
    }
    // No state of its own tells the model to load one from the storage.
    return std::nullopt;
}

}  // namespace

asio::awaitable<AccountConnectionResult> ScriptedAccountConnector::connect() {
    // A cancelled wait ends quietly and skips the rest: the outcome is answered all the same.
    bool waited = true;
    // An unavailable outcome waits the hour and then the usual 0.3 s, which keeps the card in its
    // waiting state. If the first wait is cut short, the second is skipped.
    if (std::holds_alternative<AccountConnectionResult::Unavailable>(outcome_.value)) {
        waited = co_await sleptOut(sleep_, waitingDelay, WaitErrors::dropped);
    }
    if (waited) (void)co_await sleptOut(sleep_, answerDelay, WaitErrors::dropped);
    co_return outcome_;
}

asio::awaitable<AccountConnectionResult> PracticeAccountConnector::connect() {
    co_return AccountConnectionResult::unavailable();
}

bool isStoreName(std::string_view name) noexcept {
    if (name.empty() || name.front() == '.') return false;
    return std::ranges::all_of(name, [](char c) {
        // Plain ASCII ranges keep the result independent of the locale. "demo-2.a" passes; "a/b"
        // fails at the slash, and ".." fails on its first character.
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-';
    });
}

std::shared_ptr<UserDefaults> openDefaultsStore(std::string_view name,
                                                const std::optional<std::filesystem::path>& standardPath) {
    if (!isStoreName(name) || !standardPath) return nullptr;
    // With a standard file in some folder, the name "demo" gives "defaults.demo.json" in that same
    // folder.
    const std::filesystem::path path = standardPath->parent_path() / ("defaults." + std::string(name) + ".json");
    return std::make_shared<WriteBehindDefaults>(std::make_shared<DefaultsFile>(path));
}

std::shared_ptr<OnboardingModel> makeOnboardingModel(const OnboardingOptions& options,
                                                     std::shared_ptr<AccountConnecting> live,
                                                     OnboardingModel::Environment environment,
                                                     const OnboardingDefaults& defaults) {
    std::shared_ptr<AccountConnecting> connector;
    // An account option that yields no scripted outcome falls through to the live sign-in, or to
    // the practice one when there is none.
    if (const auto outcome = options.account ? scriptedOutcome(*options.account) : std::nullopt) {
        // The sleep is copied out of the environment here, so this has to come before the
        // environment is moved into the model below.
        connector = std::make_shared<ScriptedAccountConnector>(*outcome, environment.sleep);
    } else if (live) {
        connector = std::move(live);
    } else {
        connector = std::make_shared<PracticeAccountConnector>();
    }
    if (!options.runsOnboarding()) {
        // Passing a state explicitly keeps the constructor from loading one, and the final false
        // keeps the model inactive.
        return OnboardingModel::make(std::move(environment), std::make_shared<TransientOnboardingStorage>(),
                                     std::move(connector), OnboardingState(), false);
    }
    auto storage = storageFor(options, defaults);
    // The state is worked out while the storage is still held here; the next line moves the
    // storage away.
    auto state = initialState(options, *storage);
    return OnboardingModel::make(std::move(environment), std::move(storage), std::move(connector), std::move(state));
}

}  // namespace velmo
