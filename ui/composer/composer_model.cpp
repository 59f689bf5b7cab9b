/*
 * Builds the composer model, connects it to the mail back end and keeps its observable fields
 * consistent with each other. `make` constructs the model under shared ownership, and `start` then
 * opens three back-end streams whose reader tasks turn each arriving list into model state. Small
 * follow-ups, set in the constructor, react when the tray, the time text or the focused field is
 * stored. The hash functions at the end serve the send state, the tray and the time rows.
 */
#include "ui/composer/composer_model.hpp"

#include <exception>
#include <utility>

#include "platform/async/cancellation.hpp"
#include "platform/async/uptime_clock.hpp"
#include "platform/hash/hash_fields.hpp"
#include "ui/feedback/feedback.hpp"
#include "ui/sources/mail_composing.hpp"
#include "ui/sources/no_mailbox.hpp"
#include "ui/writinghelp/writing_help_model.hpp"

namespace velmo {
namespace {

// A cancelled wait ends quietly, as the composer's waits expect.
asio::awaitable<void> waitUntil(Clock clock, Sleep sleep, ComposerModel::Date target) {
    // The clock is read once, so 10:00:00 against a target of 10:00:30 sleeps 30 seconds; a target
    // equal to now leaves zero and returns without sleeping.
    const Duration left = target - clock();
    if (left <= Duration::zero()) co_return;
    (void)co_await sleptOut(std::move(sleep), left);
}

// Hands each list of the stream to the model while it exists; one that comes after it is dropped.
// The loop ends with the stream: a back end's stream carries no errors, and one that ends with
// an error anyway ends it the same way, the last list kept.
template <class T>
asio::awaitable<void> readComposerLists(AsyncStream<T> stream, std::weak_ptr<ComposerModel> weak,
                                std::function<void(ComposerModel&, T)> apply) {
    // The exception is kept until after the handler, where only a cancellation is thrown on, so
    // the task still ends as cancelled. An error thrown by `apply` also ends the loop here.
    std::exception_ptr failure;
    try {
        for (;;) {
            auto list = co_await stream.next();
            if (!list) break;
            // The strong reference lasts only for this statement. Held across `next()`, it would
            // keep the model alive for as long as the stream stays open.
            if (auto model = weak.lock()) apply(*model, std::move(*list));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && isCancellation(failure)) std::rethrow_exception(failure);
}

template <class T>
Task spawnListReading(const asio::any_io_executor& executor, AsyncStream<T> stream, std::weak_ptr<ComposerModel> weak,
                  std::function<void(ComposerModel&, T)> apply) {
    // The closure's captures are const, so the stream sits behind a pointer from which it can
    // still be moved out. That move empties the holder, so the closure is good for one run.
    auto held = std::make_shared<AsyncStream<T>>(std::move(stream));
    return Task::spawn(executor, [held, weak = std::move(weak), apply = std::move(apply)] {
        return readComposerLists(std::move(*held), weak, apply);
    });
}

// The coroutine's own `shared_ptr` parameter keeps the model alive until the load has finished.
asio::awaitable<void> refreshAtStart(std::shared_ptr<ComposerModel> model) { co_await model->refreshDrafts(); }

}  // namespace

bool ComposerModel::Tray::isRewrite() const noexcept {
    const auto* plain = std::get_if<Plain>(&value);
    return plain && *plain == Plain::rewrite;
}

bool ComposerModel::Tray::isTimeTray() const noexcept {
    if (std::holds_alternative<ThreadReminder>(value)) return true;
    const auto* plain = std::get_if<Plain>(&value);
    return plain && (*plain == Plain::sendLater || *plain == Plain::remindMe);
}

std::shared_ptr<ComposerModel> ComposerModel::make(Options options) {
    // The outbox gets its owner only after construction, because no `shared_ptr` to the model
    // exists while its constructor runs.
    auto model = std::make_shared<ComposerModel>(Private{}, std::move(options));
    model->outbox.setOwner(model);
    return model;
}

// Members initialize in the order the class declares them, not in the order of this list; `wait`
// can use `clock` because `clock` is declared earlier. `composing` is never null after the
// fallback, so `canCompose_` records whether a back end was really passed. `options.sleep` is read
// several times and must not be moved from.
ComposerModel::ComposerModel(Private, Options options)
    : composing(options.composing ? options.composing : std::make_shared<NoMailbox>()),
      clock(options.clock ? options.clock : systemClock()),
      uptime(options.uptime ? options.uptime : systemUptime()),
      wait(options.wait ? options.wait : clockWait(clock, options.sleep ? options.sleep : systemUptimeSleep())),
      calendar(std::move(options.calendar)),
      locale(options.locale),
      undoWindow(options.undoWindow),
      sentHold(options.sentHold),
      sendPatience(options.sendPatience),
      feedback(Feedback::shared()),
      outbox(*this, {.session = session,
                     .sendState = sendState,
                     .sendFailure = sendFailure,
                     .isOffline = isOffline,
                     .accounts = accounts,
                     .composing = composing,
                     .feedback = feedback,
                     .announce = announce,
                     .onSend = onSend,
                     .clock = clock,
                     .uptime = uptime,
                     .wait = wait,
                     .undoWindow = undoWindow,
                     .sendPatience = sendPatience,
                     .mainExecutor = main_}),
      main_(options.mainExecutor),
      canCompose_(options.composing != nullptr),
      dropWell_(DropPurpose::attach, options.mainExecutor, options.sleep ? options.sleep : systemUptimeSleep(),
                options.locale),
      newMailDropWell_(DropPurpose::newMail, options.mainExecutor,
                       options.sleep ? options.sleep : systemUptimeSleep(), options.locale) {
    // Capturing plain `this` works because the observables are members and the model can be
    // neither copied nor moved.
    tray.setFollowUp([this](const std::optional<Tray>& old) { trayDidStore(old); });
    timeText.setFollowUp([this](const std::string& old) { timeTextDidStore(old); });
    focusedField.setFollowUp([this](const std::optional<Field>&) { focusedFieldDidStore(); });
}

ComposerModel::~ComposerModel() = default;

ComposerModel::Wait ComposerModel::clockWait(Clock clock, Sleep sleep) {
    // Each call hands the coroutine its own copies of the clock and the sleep, so a wait under way
    // does not depend on this function object.
    return [clock = std::move(clock), sleep = std::move(sleep)](Date target) { return waitUntil(clock, sleep, target); };
}

void ComposerModel::start() {
    // A second call would open every stream again; the flag is set before any task is spawned.
    if (hasStarted.get()) return;
    hasStarted.set(true);
    const std::weak_ptr<ComposerModel> weak = weak_from_this();
    outgoingTask = spawnListReading<std::vector<ComposeSendStatus>>(
        main_, composing->outgoing(), weak,
        [](ComposerModel& model, std::vector<ComposeSendStatus> list) { model.outbox.applyStatuses(std::move(list)); });
    followUpTask = spawnListReading<std::vector<ThreadFollowUp>>(
        main_, composing->followUps(), weak, [](ComposerModel& model, std::vector<ThreadFollowUp> list) {
            // The new map replaces the old one whole, so a thread missing from the list loses its
            // entry. For a thread listed twice the later entry wins: A, B, A gives two entries,
            // with A from the third.
            std::map<ThreadID, ThreadFollowUp> byThread;
            for (auto& followUp : list) byThread.insert_or_assign(followUp.thread, std::move(followUp));
            model.followUps.set(std::move(byThread));
        });
    sendersTask = spawnListReading<std::vector<ComposeSender>>(
        main_, composing->senders(), weak,
        [](ComposerModel& model, std::vector<ComposeSender> list) { model.senders.set(std::move(list)); });
    // Unlike the readers, this task holds the model strongly, as it ends by itself after one load.
    Task::spawn(main_, [model = shared_from_this()] { return refreshAtStart(model); });
}

void ComposerModel::closeWritingHelp() {
    if (const auto& help = writingHelp.get()) help->close();
    rewriteTarget.reset();
}

void ComposerModel::trayDidStore(const std::optional<Tray>& old) {
    // Only leaving the rewrite tray counts: rewrite to none or to another tray closes the help,
    // while rewrite stored over rewrite keeps the session and its target.
    const bool wasRewrite = old && old->isRewrite();
    const bool isRewrite = tray.get() && tray.get()->isRewrite();
    if (wasRewrite && !isRewrite) closeWritingHelp();
}

void ComposerModel::timeTextDidStore(const std::string& old) {
    // Storing an equal text leaves the highlight where it is; "fri" becoming "frid" with row 2
    // highlighted returns it to row 0.
    if (timeText.get() != old && trayHighlight.get() != 0) trayHighlight.set(0);
}

void ComposerModel::focusedFieldDidStore() {
    // Losing focus stores an empty value and leaves the flag alone.
    if (focusedField.get() && awaitsKeyboard.get()) awaitsKeyboard.set(false);
}

}  // namespace velmo

std::size_t std::hash<velmo::ComposerModel::SendState>::operator()(
    const velmo::ComposerModel::SendState& state) const noexcept {
    // The alternative's index starts the seed, so kinds without further fields here still differ
    // by kind. States other than `Undoable` hash by kind alone, which permits collisions but keeps
    // equal states equal.
    std::size_t seed = state.value.index();
    if (const auto* undoable = std::get_if<velmo::ComposerModel::SendState::Undoable>(&state.value)) {
        velmo::hashInto(seed, undoable->receipt);
        velmo::hashInto(seed, undoable->startedAt.time_since_epoch().count());
    }
    return seed;
}

std::size_t std::hash<velmo::ComposerModel::Tray>::operator()(const velmo::ComposerModel::Tray& tray) const noexcept {
    using Tray = velmo::ComposerModel::Tray;
    std::size_t seed = tray.value.index();
    if (const auto* suggestions = std::get_if<Tray::Suggestions>(&tray.value)) {
        velmo::hashInto(seed, suggestions->field);
    } else if (const auto* friction = std::get_if<Tray::Friction>(&tray.value)) {
        velmo::hashInto(seed, friction->friction);
    } else if (const auto* plain = std::get_if<Tray::Plain>(&tray.value)) {
        velmo::hashInto(seed, *plain);
    } else {
        // This branch assumes the one remaining alternative. A newly added one needs its own
        // branch above, since `std::get` would throw inside a `noexcept` function and end the
        // program.
        velmo::hashInto(seed, std::get<Tray::ThreadReminder>(tray.value).thread);
    }
    return seed;
}

std::size_t std::hash<velmo::ComposerModel::TimeOption>::operator()(
    const velmo::ComposerModel::TimeOption& option) const noexcept {
    // A missing date stays an empty optional instead of becoming 0, which is the tick count of the
    // epoch itself.
    std::optional<std::int64_t> date;
    if (option.date) date = option.date->time_since_epoch().count();
    return velmo::hashFields(option.id, option.title, option.detail, date);
}
