#pragma once
// Test fixture: a composer model over a scripted back end (or none) on a hand-run main loop and a
// virtual clock, recording what it announces.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/async/manual_main_executor.hpp"
#include "platform/async/virtual_clock.hpp"
#include "platform/calendar/calendar.hpp"
#include "platform/format/locale.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/sources/scripted_mail_composing_fixture.hpp"

namespace velmo {

inline const ThreadID kComposerThread{"a1", "t1"};

// A draft of account "a1": a reply when it has a thread, else a new mail.
inline ComposeDraft composerDraft(std::string id, std::optional<ThreadID> thread = std::nullopt,
                                  std::string body = "") {
    return ComposeDraft{.id = std::move(id),
                        .accountID = "a1",
                        .kind = thread ? ComposeDraft::Kind::reply : ComposeDraft::Kind::new_,
                        .thread = std::move(thread),
                        .body = std::move(body)};
}

// A draft of account "a1" of the kind: a reply or forward on `kComposerThread`, or a new mail.
inline ComposeDraft composerDraftOfKind(std::string id, DraftKind kind) {
    ComposeDraft draft = composerDraft(std::move(id), kind == DraftKind::new_ ? std::nullopt : std::optional(kComposerThread));
    draft.kind = kind;
    return draft;
}

struct ComposerFixture {
    ManualMainExecutor main;
    VirtualClock time{main.context()};
    std::shared_ptr<ScriptedMailComposing> back = std::make_shared<ScriptedMailComposing>();
    std::shared_ptr<ComposerModel> model;
    std::vector<std::string> announced;
    // Wall time set without the monotonic clock moving, as when the system's time is set.
    Duration wallShift{};

    // `zone` is the model's calendar's time zone.
    explicit ComposerFixture(bool withBackEnd = true, std::string_view zone = "UTC") {
        back->sleep = time.sleep();
        model = ComposerModel::make({.composing = withBackEnd ? back : nullptr,
                                     .clock = [this] {
                                         return time.now() + std::chrono::duration_cast<WallTime::duration>(wallShift);
                                     },
                                     .uptime = time.uptime(),
                                     .calendar = *Calendar::gregorian(zone),
                                     .locale = *Locale::named("en_US"),
                                     .mainExecutor = main.executor(),
                                     .sleep = time.sleep()});
        model->announce = [this](std::string text) { announced.push_back(std::move(text)); };
    }
    // The streams end and every sleeper wakes, so no task is left waiting when the loop goes.
    ~ComposerFixture() {
        back->outgoingStream.finish();
        back->followUpStream.finish();
        back->senderStream.finish();
        model.reset();
        time.advance(std::chrono::hours(1));
        main.runUntilNoWork();
    }
    ComposerFixture(const ComposerFixture&) = delete;
    ComposerFixture& operator=(const ComposerFixture&) = delete;

    // Makes the draft the open session, as an open does, and runs what that started.
    void openSession(ComposeDraft draft) {
        const bool showsCc = !draft.cc.empty();
        const bool showsBcc = !draft.bcc.empty();
        model->session.set(ComposerModel::Session{.draft = std::move(draft), .showsCc = showsCc, .showsBcc = showsBcc});
        main.runUntilIdle();
    }
    const ComposeDraft& draft() const { return model->session.get()->draft; }
};

// Counts the announced writes of one property.
template <class Property>
struct WriteCounter {
    int count = 0;
    Subscription subscription;
    explicit WriteCounter(Property& property) : subscription(property.subscribe([this] { ++count; })) {}
};

}  // namespace velmo
