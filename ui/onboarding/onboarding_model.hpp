#pragma once
// The one observable object of the first run, read by every onboarding view: which card shows,
// its buttons, the account connection, and the staging of the plan in the practice inbox behind
// the structure card. Every change of the flow is saved at once through the storage. Main thread
// only: its tasks run on the main executor, and it holds no view and calls no platform itself.
#include <asio/any_io_executor.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/async/clock.hpp"
#include "platform/async/task.hpp"
#include "ui/observation/observable.hpp"
#include "ui/onboarding/account_connecting.hpp"
#include "ui/onboarding/gmail_label_offer.hpp"
#include "ui/onboarding/onboarding_plan.hpp"
#include "ui/onboarding/onboarding_plan_applying.hpp"
#include "ui/onboarding/onboarding_state.hpp"
#include "ui/onboarding/onboarding_step.hpp"
#include "ui/onboarding/onboarding_storage.hpp"
#include "ui/onboarding/tour_step.hpp"

namespace velmo {

class OnboardingModel : public std::enable_shared_from_this<OnboardingModel> {
public:
    // The practice inbox is restaged this long after the last edit that changed the applied plan,
    // since staging is expensive and rapid edits should cancel each other.
    static constexpr std::chrono::milliseconds kStagingDelay{250};

    // What the host shows.
    struct Phase {
        struct Card {  // a card for the step
            OnboardingStep step;
            bool operator==(const Card&) const = default;
        };
        struct Inactive {
            bool operator==(const Inactive&) const = default;
        };
        struct Film {
            bool operator==(const Film&) const = default;
        };
        struct Tour {
            bool operator==(const Tour&) const = default;
        };
        struct Done {
            bool operator==(const Done&) const = default;
        };
        using Value = std::variant<Card, Inactive, Film, Tour, Done>;

        Value value;

        [[nodiscard]] static Phase card(OnboardingStep step) { return {Card{step}}; }
        [[nodiscard]] static Phase inactive() { return {Inactive{}}; }
        [[nodiscard]] static Phase film() { return {Film{}}; }
        [[nodiscard]] static Phase tour() { return {Tour{}}; }
        [[nodiscard]] static Phase done() { return {Done{}}; }

        bool operator==(const Phase&) const = default;
    };

    // What the account card shows.
    struct AccountPhase {
        struct Connected {
            std::string email;
            bool operator==(const Connected&) const = default;
        };
        struct Failed {
            std::optional<std::string> reason{};
            int attempts = 1;  // failed connections since the last success, this one included
            bool operator==(const Failed&) const = default;
        };
        struct Idle {  // nothing happened yet, or the connection was abandoned
            bool operator==(const Idle&) const = default;
        };
        struct Connecting {
            bool operator==(const Connecting&) const = default;
        };
        struct Cancelled {  // the user closed the sign-in
            bool operator==(const Cancelled&) const = default;
        };
        struct Offline {
            bool operator==(const Offline&) const = default;
        };
        using Value = std::variant<Connected, Failed, Idle, Connecting, Cancelled, Offline>;

        Value value = Idle{};

        [[nodiscard]] static AccountPhase connected(std::string email) { return {Connected{std::move(email)}}; }
        [[nodiscard]] static AccountPhase failed(std::optional<std::string> reason, int attempts) {
            return {Failed{std::move(reason), attempts}};
        }
        [[nodiscard]] static AccountPhase idle() { return {Idle{}}; }
        [[nodiscard]] static AccountPhase connecting() { return {Connecting{}}; }
        [[nodiscard]] static AccountPhase cancelled() { return {Cancelled{}}; }
        [[nodiscard]] static AccountPhase offline() { return {Offline{}}; }

        [[nodiscard]] bool isConnecting() const noexcept { return std::holds_alternative<Connecting>(value); }

        bool operator==(const AccountPhase&) const = default;
    };

    struct Environment {
        asio::any_io_executor main;
        Sleep sleep;  // monotonic: the staging delay must not jump with the wall clock
    };

    // The state given, else the one the storage loads, else a fresh one; active as given, else
    // while the state is not complete. Nothing is saved or announced while it is made. `storage`
    // and `connector` must be set.
    [[nodiscard]] static std::shared_ptr<OnboardingModel> make(Environment environment,
                                                               std::shared_ptr<OnboardingStorage> storage,
                                                               std::shared_ptr<AccountConnecting> connector,
                                                               std::optional<OnboardingState> state = std::nullopt,
                                                               std::optional<bool> isActive = std::nullopt);
    OnboardingModel(const OnboardingModel&) = delete;
    OnboardingModel& operator=(const OnboardingModel&) = delete;

    // Views only read these, except `renameText` (the rename field is bound to it).
    Observable<OnboardingState> state;
    Observable<bool> isActive;
    Observable<AccountPhase> accountPhase;
    Observable<bool> isReplaying;  // the film is replayed from a later card
    Observable<int> filmRun;       // grows at every start of the film; the film view restarts on it
    Observable<std::optional<std::string>> focusedSpace;  // the structure card's focused row
    Observable<bool> showsSpaceFocus;                     // its focus ring (keyboard use)
    Observable<std::optional<std::string>> renamingSpace;  // the row in rename
    Observable<std::string> renameText;
    Observable<bool> showsAllSuggestions;
    Observable<std::optional<TourStep>> finishedTourStep;  // shown as done for a moment
    Observable<std::optional<TourStep>> dismissedHighlight;
    Observable<bool> showsMore;  // a choice card's "More about this" is open
    // The structure card played its deal-in; the card sets it.
    bool hasDealtSpaces = false;

    // Speaks a text to assistive technology; the session points it at the window's announcer.
    std::function<void(std::string)> announce{};
    // Called once, when the onboarding is completed.
    std::function<void()> onComplete{};

    // Held weakly. Setting it stages the current plan at once when the structure card shows.
    void setApplier(const std::shared_ptr<OnboardingPlanApplying>& applier);

    [[nodiscard]] Phase phase() const;
    // The state's current plan: as edited for the current answers, else made from them.
    [[nodiscard]] OnboardingPlan plan() const { return state->plan(); }
    [[nodiscard]] bool canSignIn() const;
    [[nodiscard]] int failedAttempts() const noexcept { return failedAttempts_; }
    [[nodiscard]] const std::optional<OnboardingState>& returnState() const noexcept { return returnState_; }

    // The card's buttons.
    [[nodiscard]] std::string primaryTitle() const;
    [[nodiscard]] bool canContinue() const;
    [[nodiscard]] bool canSkip() const;
    [[nodiscard]] bool canGoBack() const;
    // The current choice card's switch; false on every other card.
    [[nodiscard]] bool choiceValue() const;

    void primaryAction();
    void skip();
    // Ends a rename first, when one runs; otherwise one card back, keeping every answer.
    void goBack();
    void chooseOption(int index);
    void setChoice(bool on);
    void toggleShowsMore();
    // One sign-in through the connector; nothing while one runs. The result shows on the account
    // card only.
    void connectAccount();

    // The structure card's rename: a name that cleans to nothing keeps the old one.
    void commitRename();
    void cancelRename();

    // The connected account's Gmail labels, whenever they change.
    void offerLabels(const std::vector<GmailLabelOffer>& offers);

    // Ends the onboarding, unless the film is being replayed.
    void complete();
    // Forgets the first run (keeping the sound setting) and plays the film again.
    void startOver();

private:
    // Cancels its task when it holds one and empties it.
    static void cancel(std::optional<Task>& slot);

    OnboardingModel(Environment environment, std::shared_ptr<OnboardingStorage> storage,
                    std::shared_ptr<AccountConnecting> connector, std::optional<OnboardingState> initial,
                    std::optional<bool> active);

    // Every change of the flow: one write of the state, saved unless the film is replayed, and a
    // restaging later when it changed the applied plan on the structure card.
    void changeState(const std::function<void(OnboardingState&)>& change);
    // Stages the applied plan in the practice inbox while the structure card shows, after `delay`
    // unless `immediate`; a newer run replaces a waiting one.
    void stagePractice(Duration delay, bool immediate);
    // One step on; leaving the structure card waits until the practice inbox shows the plan
    // (`staged`: the plan that has just been staged).
    void advance(const std::optional<OnboardingPlan>& staged = std::nullopt);
    void stepChanged();
    void continueWithPractice();
    void handleConnection(const AccountConnectionResult& result);
    void say(const std::string& text) const;

    Environment environment_;
    std::shared_ptr<OnboardingStorage> storage_;
    std::shared_ptr<AccountConnecting> connector_;
    std::weak_ptr<OnboardingPlanApplying> applier_{};
    int failedAttempts_ = 0;
    std::optional<OnboardingState> returnState_{};  // where a replayed film returns to; never saved
    // Tells a running connection that it was given up, even when its answer is already on its way
    // back to the main executor and the task's cancellation would reach it too late.
    std::uint64_t connection_ = 0;
    std::optional<Task> connectTask_{};
    std::optional<Task> tourTask_{};
    std::optional<Task> practiceTask_{};
    std::optional<Task> leavingStructure_{};
};

// For test failures: "card(account)", "film", "connected(ann@example.com)", "failed(2)" ...
std::ostream& operator<<(std::ostream& stream, const OnboardingModel::Phase& phase);
std::ostream& operator<<(std::ostream& stream, const OnboardingModel::AccountPhase& phase);

}  // namespace velmo
