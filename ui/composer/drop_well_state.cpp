/*
 * Carries a drop well through a drag: entering shows it, measuring refines its content, and
 * leaving or dropping ends it. Operations first change the state and mark it changed, then tell
 * the observers once at the end, so they read a finished state. A refused drop stays up until a
 * delayed hide, which is tied to a generation number and reaches the well through a weak handle.
 */
#include "ui/composer/drop_well_state.hpp"

#include <utility>

namespace velmo {

namespace {

// Runs on the main executor; the state is reached only through the weak handle.
asio::awaitable<void> hideLater(std::weak_ptr<DropWellState*> state, Sleep sleep, std::uint64_t generation,
                                void (*hide)(DropWellState&, std::uint64_t)) {
    co_await sleep(DropWellState::kRefusalShownFor);
    // The lock fails once the well is destroyed, so the generation is compared only on a living
    // well.
    if (const auto alive = state.lock()) hide(**alive, generation);
}

}  // namespace

DropWellState::Observation& DropWellState::Observation::operator=(Observation&& other) noexcept {
    if (this != &other) {
        // The old interest ends before the new one is taken over; without the self check above,
        // assigning to itself would erase its own callback.
        if (const auto observers = observers_.lock()) observers->erase(id_);
        observers_ = std::move(other.observers_);
        id_ = other.id_;
        other.observers_.reset();
    }
    return *this;
}

DropWellState::Observation::~Observation() {
    if (const auto observers = observers_.lock()) observers->erase(id_);
}

DropWellState::DropWellState(DropPurpose purpose, asio::any_io_executor mainExecutor, Sleep sleep, Locale locale)
    : purpose_(purpose), executor_(std::move(mainExecutor)), sleep_(std::move(sleep)), locale_(std::move(locale)) {}

DropWellState::~DropWellState() {
    // Dropped before the cancel, so a wake-up that still runs finds no well.
    self_.reset();
    if (hideTask_) hideTask_->cancel();
}

DropWellState::Observation DropWellState::observe(std::function<void()> changed) {
    const auto id = nextObserver_++;
    observers_->emplace(id, std::move(changed));
    return Observation(observers_, id);
}

void DropWellState::enter(std::int64_t count) {
    cancelHide();
    count_ = count;
    files_.clear();
    setShown(true);
    refresh(true);
    notifyIfChanged();
}

void DropWellState::update(std::vector<DropCandidate> files) {
    if (!isShown_) return;
    files_ = std::move(files);
    refresh(true);
    notifyIfChanged();
}

void DropWellState::hide() {
    setShown(false);
    files_.clear();
    notifyIfChanged();
}

std::optional<std::vector<DropCandidate>> DropWellState::drop(std::vector<DropCandidate> files) {
    files_ = std::move(files);
    // Silent, because a refusal is spoken below even if the drag already announced the same line.
    refresh(false);
    if (!content_.refusal) {
        setShown(false);
        ++landings_;
        changed_ = true;
        notifyIfChanged();
        return files_;
    }
    setShown(true);
    ++shakes_;
    // Set by hand: a second identical refusal leaves the content and visibility as they were, yet
    // the view must hear of the new shake.
    changed_ = true;
    notifyIfChanged();
    if (announce && *announce) (*announce)(content_.line);
    scheduleHide();
    return std::nullopt;
}

// Only marks a change; the caller notifies. The byte closures are asked again each time, so an
// attachment added in between counts at the next refresh.
void DropWellState::refresh(bool announcing) {
    DropWellContent next(purpose_, files_, count_, attachedBytes ? attachedBytes() : 0, limitBytes ? limitBytes() : 0,
                         locale_);
    // The refusal is not spoken: it changes only with the line that says it.
    const bool spokenChanged = next.line != content_.line || next.hint != content_.hint;
    if (next != content_) {
        content_ = std::move(next);
        changed_ = true;
    }
    if (!announcing || !spokenChanged || !announce || !*announce) return;
    (*announce)(content_.hint ? content_.line + ". " + *content_.hint : content_.line);
}

void DropWellState::setShown(bool shown) {
    if (isShown_ == shown) return;
    isShown_ = shown;
    changed_ = true;
}

void DropWellState::cancelHide() {
    // Raised even with no task pending. A refusal that scheduled generation 1 is outdated once an
    // enter makes it 2.
    ++hideGeneration_;
    if (hideTask_) hideTask_->cancel();
    hideTask_.reset();
}

void DropWellState::scheduleHide() {
    cancelHide();
    const auto generation = hideGeneration_;
    hideTask_ = Task::spawn(executor_, [state = std::weak_ptr<DropWellState*>(self_), sleep = sleep_, generation] {
        return hideLater(state, sleep, generation,
                         [](DropWellState& well, std::uint64_t due) { well.hideAfterRefusal(due); });
    });
}

void DropWellState::hideAfterRefusal(std::uint64_t generation) {
    if (generation != hideGeneration_) return;
    hideTask_.reset();
    setShown(false);
    notifyIfChanged();
}

void DropWellState::notifyIfChanged() {
    if (!changed_) return;
    // Cleared before the calls, so a change an observer makes gets its own round.
    changed_ = false;
    // A copy, so an observer may end its own observation while it is told.
    const auto observers = *observers_;
    for (const auto& [id, changed] : observers) {
        if (changed) changed();
    }
}

}  // namespace velmo
