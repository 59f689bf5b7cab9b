#pragma once
// The first-run model the session makes from the launch options, and the two sign-ins that stand
// in for Google's: a scripted one for driven runs and none at all for practice.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "ui/onboarding/account_connecting.hpp"
#include "ui/onboarding/onboarding_model.hpp"
#include "ui/onboarding/onboarding_options.hpp"

namespace velmo {

class UserDefaults;

// Answers with its outcome 0.3 s later, an unavailable one only after an hour more; a cancelled
// wait ends at once and the outcome still comes back. Waits on the sleep it is given.
class ScriptedAccountConnector final : public AccountConnecting {
public:
    static constexpr Duration answerDelay = std::chrono::milliseconds(300);
    static constexpr Duration waitingDelay = std::chrono::hours(1);

    ScriptedAccountConnector(AccountConnectionResult outcome, Sleep sleep)
        : outcome_(std::move(outcome)), sleep_(std::move(sleep)) {}

    [[nodiscard]] bool isAvailable() const override { return true; }
    [[nodiscard]] asio::awaitable<AccountConnectionResult> connect() override;
    [[nodiscard]] const AccountConnectionResult& outcome() const noexcept { return outcome_; }

private:
    AccountConnectionResult outcome_;
    Sleep sleep_;
};

// No sign-in can be offered: every attempt is unavailable at once.
class PracticeAccountConnector final : public AccountConnecting {
public:
    [[nodiscard]] bool isAvailable() const override { return false; }
    [[nodiscard]] asio::awaitable<AccountConnectionResult> connect() override;
};

// Where the first run's state may be kept: the standard defaults, and the opener of the defaults
// a store option names (none when it cannot open that name).
struct OnboardingDefaults {
    std::shared_ptr<UserDefaults> standard;
    std::function<std::shared_ptr<UserDefaults>(std::string_view name)> openStore;
};

// Whether a store option's name can name a defaults file: letters, digits, ".", "_" and "-",
// not starting with "." (so never a path, nor a hidden or parent folder).
[[nodiscard]] bool isStoreName(std::string_view name) noexcept;
// The defaults of a store named `name`: a file of its own beside the standard defaults file
// ("defaults.NAME.json"); none for a name that is no store name or without a standard path.
[[nodiscard]] std::shared_ptr<UserDefaults> openDefaultsStore(std::string_view name,
                                                              const std::optional<std::filesystem::path>& standardPath);

// The session's one first-run model: its storage, initial state, whether it starts active, and
// its sign-in (a scripted one the options name, else `live`, else the practice one).
[[nodiscard]] std::shared_ptr<OnboardingModel> makeOnboardingModel(const OnboardingOptions& options,
                                                                   std::shared_ptr<AccountConnecting> live,
                                                                   OnboardingModel::Environment environment,
                                                                   const OnboardingDefaults& defaults);

}  // namespace velmo
