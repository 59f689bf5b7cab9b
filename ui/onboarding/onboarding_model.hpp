#pragma once
// The one observable object of the first run, read by every onboarding view: which card shows,
// its buttons, the account connection, the structure card's rows, the film, the tour and the
// cards' keys, and the staging of the plan in the practice inbox behind the structure card. Every
// change of the flow is saved at once through the storage. Main thread only: its tasks run on the
// main executor, and it holds no view and calls no platform itself.
#include <asio/any_io_executor.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/async/clock.hpp"
#include "platform/async/task.hpp"
#include "platform/async/uptime_clock.hpp"
#include "ui/commands/key_stroke.hpp"
#include "ui/observation/observable.hpp"
#include "ui/onboarding/account_connecting.hpp"
#include "ui/onboarding/gmail_label_offer.hpp"
#include "ui/onboarding/onboarding_plan.hpp"
#include "ui/onboarding/onboarding_plan_applying.hpp"
#include "ui/onboarding/onboarding_state.hpp"
#include "ui/onboarding/onboarding_step.hpp"
#include "ui/onboarding/onboarding_storage.hpp"
#include "ui/onboarding/planned_space.hpp"
#include "ui/onboarding/tour_step.hpp"

namespace velmo {

class OnboardingModel : public std::enable_shared_from_this<OnboardingModel> {
public:
    // The practice inbox is restaged this long after the last edit that changed the applied plan,
    // since staging is expensive and rapid edits should cancel each other.
    static constexpr std::chrono::milliseconds kStagingDelay{250};
    // Two clicks on one row this close together are one double click, which renames the row and
    // gives it back the tick it had before the first click.
    static constexpr std::chrono::milliseconds kDoubleClickMemory{500};
    // A tour step just done shows as done this long before the next one.
    static constexpr std::chrono::milliseconds kTourPause{900};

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
        Sleep sleep;  // monotonic: the staging delay and the tour's pause must not jump with the wall clock
        Uptime now;   // monotonic too, for the double-click memory
    };

    // The state given, else the one the storage loads, else a fresh one; active as given, else
    // while the state is not complete. Nothing is saved or announced while it is made. `storage`
    // and `connector` must be set, and so must the environment's `sleep` and `now`.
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

    // The structure card: the plan's spaces, then the listed suggestions. Beyond the first six
    // suggestions only ticked ones are listed, until all are asked for.
    [[nodiscard]] std::vector<PlannedSpace> structureRows() const;
    [[nodiscard]] std::vector<PlannedSpace> visibleSuggestions() const;
    [[nodiscard]] std::size_t hiddenSuggestionCount() const;
    void showAllSuggestions();

    // A click on a row's tick: commits a rename of another row first and does nothing to the row
    // in rename; announces the row's new tick.
    void toggleTick(const std::string& id);
    // The delete key: unticks the focused row when it is ticked; an unticked row stays as it is.
    void untickFocused();
    // The card's double click: the row gets back the tick it had before the clicks and goes into
    // rename.
    void renameOnDoubleClick(const std::string& id);

    // The row focus moves by `offset` rows, clamped to the first and last; with nothing focused a
    // move down starts at the first row and a move up at the last.
    void moveFocus(int offset);
    // Moves the focused row within the plan; the focus stays on it.
    void moveFocusedSpace(int offset);
    // A row's move up and down actions: it takes the focus.
    void moveSpaceBy(const std::string& id, std::ptrdiff_t offset);
    // A row dropped after a drag, into the spaces at `position`; the focus stays where it was.
    void moveSpaceTo(const std::string& id, std::ptrdiff_t position);

    // Renames the row (or the focused one when none is given), starting from its current name.
    void startRename(const std::optional<std::string>& id);
    // A name that cleans to nothing keeps the old one.
    void commitRename();
    void cancelRename();
    // A custom space that opens in rename with an empty field; nothing once the plan is full.
    void addSpace();

    // The film reached its end or was skipped: a replay returns to where it was started, without
    // saving; the first showing goes on to the welcome card.
    void filmFinished();
    // Shows the film again from any later card, a completed onboarding included; saves nothing.
    void replayFilm();
    // Saved at once, into the state a replay returns to while one runs.
    void toggleSound();
    // A key during the film (none when the press gave no usable key): M switches the sound, every
    // other key skips the film.
    void handleFilmKey(const std::optional<InboxKey>& key);

    // What the user did in the practice inbox. An event that finishes the current tour step shows
    // it as done for `kTourPause`, then the tour moves on.
    void record(TourEvent event);
    // Whether the command palette is open. The last step is done by opening it: the tour ends
    // once the user closes it, not under them.
    void setPaletteOpen(bool open);
    void nextTourStep();
    void previousTourStep();
    // Hides the highlight of the current tour step; the next step shows its own.
    void dismissHighlight();
    void endTour();
    // The step just done while it shows as done, else the tour's current step.
    [[nodiscard]] std::optional<TourStep> shownTourStep() const;
    [[nodiscard]] bool showsTourHighlight() const;

    // A key on a card or the done moment; `command` is the Ctrl key. Answers whether the key was
    // used; nothing is used during the film (see `handleFilmKey`), the tour or while inactive.
    bool handleKey(const InboxKey& key, bool shift, bool command);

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
    // Edits the current plan and keeps it as edited for the current answers, through `changeState`.
    template <class Edit>
    void editPlan(Edit&& edit) {
        changeState([&edit](OnboardingState& next) { next.editPlan(std::forward<Edit>(edit)); });
    }
    [[nodiscard]] bool onStructure() const { return state->step == OnboardingStep::structure; }
    [[nodiscard]] bool inTour() const { return state->step == OnboardingStep::tour; }
    // The pause after a finished tour step does not move the tour on.
    void cancelTourPause();
    // Cancels the tour's pause and moves the tour with `move`, announcing the step it comes to.
    void moveTour(void (OnboardingState::*move)());
    bool handleCardKey(OnboardingStep step, const InboxKey& key, bool shift);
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
    // The double-click memory: the row last clicked, its tick before that click (kept through a
    // quick second click) and when, on the monotonic clock.
    struct TickMemory {
        std::string id;
        bool wasTicked = false;
        Duration at{};
    };
    std::optional<TickMemory> tickBeforeClick_{};
    // Tells the tour's pause that it was cancelled, even when its wake-up is already queued.
    std::uint64_t tourPause_ = 0;
    bool isPaletteOpen_ = false;
    // The pause whose move waits for the palette to close.
    std::optional<std::uint64_t> moveAfterPalette_{};
    std::optional<Task> connectTask_{};
    std::optional<Task> tourTask_{};
    std::optional<Task> practiceTask_{};
    std::optional<Task> leavingStructure_{};
};

// For test failures: "card(account)", "film", "connected(ann@example.com)", "failed(2)" ...
std::ostream& operator<<(std::ostream& stream, const OnboardingModel::Phase& phase);
std::ostream& operator<<(std::ostream& stream, const OnboardingModel::AccountPhase& phase);

}  // namespace velmo
