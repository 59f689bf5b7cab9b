#pragma once
// The onboarding model's tests: a storage that records each save, a sign-in and a practice inbox
// that take time on the test's virtual clock, and states to start the model at. Include only from
// tests.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/async/manual_main_executor.hpp"
#include "platform/async/virtual_clock.hpp"
#include "ui/onboarding/onboarding_model.hpp"

namespace velmo {

// Keeps what it was given and counts every call, as the model must save each change once.
class RecordingStorage final : public OnboardingStorage {
public:
    [[nodiscard]] std::optional<OnboardingState> load() noexcept override { return stored; }
    void save(const OnboardingState& state) noexcept override {
        stored = state;
        saved.push_back(state);
    }
    void clear() noexcept override {
        stored.reset();
        ++clears;
    }

    std::optional<OnboardingState> stored;
    std::vector<OnboardingState> saved;
    int clears = 0;
};

// A sign-in that takes a second of the test's clock and then gives the next scripted result.
class TimedConnector final : public AccountConnecting {
public:
    TimedConnector(Sleep sleep, bool available) : sleep_(std::move(sleep)), available_(available) {}

    [[nodiscard]] bool isAvailable() const override { return available_; }
    [[nodiscard]] asio::awaitable<AccountConnectionResult> connect() override {
        ++calls;
        co_await sleep_(kSignInTime);
        AccountConnectionResult result = results.empty() ? AccountConnectionResult::unavailable() : results.front();
        if (!results.empty()) results.pop_front();
        co_return result;
    }

    static constexpr Duration kSignInTime = std::chrono::seconds(1);
    std::deque<AccountConnectionResult> results;
    int calls = 0;

private:
    Sleep sleep_;
    bool available_;
};

// A practice inbox that takes `stageTime` of the test's clock to build and then shows its plan.
class RecordingApplier final : public OnboardingPlanApplying {
public:
    RecordingApplier(Sleep sleep, Duration stageTime) : sleep_(std::move(sleep)), stageTime_(stageTime) {}

    void apply(const OnboardingPlan& plan) override { applied.push_back(plan); }
    [[nodiscard]] bool hasStaged(const OnboardingPlan& plan) const override { return shown == plan; }
    [[nodiscard]] asio::awaitable<void> stage(OnboardingPlan plan) override {
        started.push_back(plan);
        if (stageTime_ > Duration::zero()) co_await sleep_(stageTime_);
        shown = std::move(plan);
    }

    std::optional<OnboardingPlan> shown;
    std::vector<OnboardingPlan> started;
    std::vector<OnboardingPlan> applied;

private:
    Sleep sleep_;
    Duration stageTime_;
};

inline const OnboardingAnswers kAnswers{.purposes = {MailPurpose::work, MailPurpose::personal},
                                 .addresses = AddressCount::few,
                                 .habit = InboxHabit::emptyIt,
                                 .categories = {OnboardingMailCategory::newsletters}};

inline OnboardingState cardState(OnboardingStep step, OnboardingAnswers answers = kAnswers) {
    OnboardingState state;
    state.step = step;
    state.answers = std::move(answers);
    return state;
}

// The structure card with exactly `count` ticked spaces, all of the user's own.
inline OnboardingState structureWithTicks(std::size_t count) {
    OnboardingState state = cardState(OnboardingStep::structure);
    state.editPlan([count](OnboardingPlan& plan) {
        plan = OnboardingPlan({}, plan.defaults, {});
        for (std::size_t added = 0; added < count; ++added) (void)plan.addCustomSpace("Extra");
    });
    return state;
}

inline OnboardingState connectedAtTheAccountCard() {
    OnboardingState state = cardState(OnboardingStep::account);
    state.account = AccountOutcome::connected;
    return state;
}

struct OnboardingModelTest : ::testing::Test {
    std::shared_ptr<OnboardingModel> make(std::optional<OnboardingState> state = std::nullopt,
                                          std::optional<bool> active = std::nullopt, bool canSignIn = true) {
        connector = std::make_shared<TimedConnector>(clock.sleep(), canSignIn);
        auto model = OnboardingModel::make({.main = main.executor(), .sleep = clock.sleep(), .now = clock.uptime()},
                                           storage, connector, std::move(state), active);
        model->announce = [this](std::string text) { announced.push_back(std::move(text)); };
        return model;
    }

    std::shared_ptr<RecordingApplier> applierTaking(Duration stageTime) {
        return std::make_shared<RecordingApplier>(clock.sleep(), stageTime);
    }

    // A model on `step` whose sign-in for Ann has begun and will succeed.
    std::shared_ptr<OnboardingModel> signingIn(OnboardingStep step) {
        auto model = make(cardState(step));
        connector->results = {AccountConnectionResult::connected("ann@example.com")};
        model->connectAccount();
        main.runUntilIdle();
        return model;
    }

    // The rename as the structure card makes it: the row goes into rename, the field is typed in.
    static void rename(OnboardingModel& model, const std::string& id, const std::string& text) {
        model.renamingSpace.set(id);
        model.renameText.set(text);
        model.commitRename();
    }

    ManualMainExecutor main;
    VirtualClock clock{main.context()};
    std::shared_ptr<RecordingStorage> storage = std::make_shared<RecordingStorage>();
    std::shared_ptr<TimedConnector> connector;
    std::vector<std::string> announced;
};

}  // namespace velmo
