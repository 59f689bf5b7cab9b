/*
 * Checks what Feedback asks and plays, and in which order, by putting recorders in place of its
 * players, switches and input source. They all append to one FeedbackLog, so a single comparison
 * covers the calls, their sequence and the questions left unasked. Further tests cover the
 * process-wide instance and the mapping from thread actions to moments.
 */
#include "ui/feedback/feedback.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/mailbox/thread_action.hpp"

namespace velmo {
namespace {

// Recorders and lambdas hold it by reference, so it must outlive any use of a Feedback built on
// it.
struct FeedbackLog {
    std::vector<std::string> calls;
};

class FeedbackRecordingSounds final : public FeedbackSoundPlaying {
public:
    explicit FeedbackRecordingSounds(FeedbackLog& log) : log_(log) {}
    void prepare() override { log_.calls.push_back("prepare"); }
    void play(FeedbackMoment moment) override { log_.calls.push_back("sound " + std::string(rawValue(moment))); }

private:
    FeedbackLog& log_;
};

// canPerform keeps the base class's true, so haptics count as felt in these tests.
class FeedbackRecordingHaptics final : public FeedbackHapticPerforming {
public:
    explicit FeedbackRecordingHaptics(FeedbackLog& log) : log_(log) {}
    void perform(HapticPattern pattern) override {
        // Logs the enum's number, the same form in which the expected text light is built.
        log_.calls.push_back("haptic " + std::to_string(static_cast<int>(pattern)));
    }

private:
    FeedbackLog& log_;
};

// The two flags are the answers the switches give. Each question is logged before it is answered,
// so a missing "asked input" shows that play never needed the current input.
std::shared_ptr<Feedback> feedbackRecorded(FeedbackLog& log, FeedbackInput current, bool sounds, bool haptics) {
    return std::make_shared<Feedback>(
        std::make_shared<FeedbackRecordingSounds>(log), std::make_shared<FeedbackRecordingHaptics>(log),
        [&log, current] {
            log.calls.push_back("asked input");
            return current;
        },
        [&log, sounds] {
            log.calls.push_back("asked sounds");
            return sounds;
        },
        [&log, haptics] {
            log.calls.push_back("asked haptics");
            return haptics;
        });
}

using Calls = std::vector<std::string>;

// A given input wins over the current one: in the keyboard row the current event is a pointer, yet
// no haptic plays.
TEST(Feedback, HapticsOnlyForPointerInputAndSoundsWhateverTheInput) {
    const std::string light = "haptic " + std::to_string(static_cast<int>(HapticPattern::light));
    const struct {
        const char* name;
        FeedbackMoment moment;
        std::optional<FeedbackInput> input;
        FeedbackInput current;
        bool sounds;
        bool haptics;
        // What is absent counts as well: with haptics off, play never gets as far as the input,
        // and for read, which has no sound, the sound switch is not asked.
        Calls calls;
    } cases[] = {
        {"keyboard",
         FeedbackMoment::archive,
         FeedbackInput::keyboard,
         FeedbackInput::pointer,
         true,
         true,
         {"asked haptics", "asked sounds", "sound archive"}},
        {"current pointer",
         FeedbackMoment::archive,
         std::nullopt,
         FeedbackInput::pointer,
         true,
         true,
         {"asked haptics", "asked input", light, "asked sounds", "sound archive"}},
        {"given pointer",
         FeedbackMoment::archive,
         FeedbackInput::pointer,
         FeedbackInput::keyboard,
         true,
         false,
         {"asked haptics", "asked sounds", "sound archive"}},
        {"a moment without a sound",
         FeedbackMoment::read,
         FeedbackInput::programmatic,
         FeedbackInput::programmatic,
         true,
         true,
         {"asked haptics"}},
        {"sounds off",
         FeedbackMoment::trash,
         FeedbackInput::pointer,
         FeedbackInput::pointer,
         false,
         true,
         {"asked haptics", light, "asked sounds"}},
    };
    for (const auto& c : cases) {
        // A fresh log for each row, so that calls from one case do not show up in the next.
        FeedbackLog log;
        feedbackRecorded(log, c.current, c.sounds, c.haptics)->play(c.moment, c.input);
        EXPECT_EQ(log.calls, c.calls) << c.name;
    }
    FeedbackLog log;
    // Both calls share the log: with sound off only the question appears, with sound on the
    // question and then prepare.
    feedbackRecorded(log, FeedbackInput::pointer, false, false)->prepare();
    feedbackRecorded(log, FeedbackInput::pointer, true, false)->prepare();
    EXPECT_EQ(log.calls, (Calls{"asked sounds", "asked sounds", "prepare"}));
}

TEST(Feedback, TheSharedFeedbackIsSilentUntilReplaced) {
    // Holding the pointer keeps this instance alive while another is installed, so that it can be
    // put back.
    const auto silent = Feedback::shared();
    silent->play(FeedbackMoment::send, FeedbackInput::pointer);  // asks nothing of a player: nothing to see
    FeedbackLog log;
    Feedback::setShared(feedbackRecorded(log, FeedbackInput::pointer, true, true));
    Feedback::shared()->play(FeedbackMoment::undo, FeedbackInput::keyboard);
    // Must come before log goes out of scope: the installed recorders refer to it, and a later
    // play through the shared feedback would write to a dead object.
    Feedback::setShared(silent);
    EXPECT_EQ(log.calls, (Calls{"asked haptics", "asked sounds", "sound undo"}));
}

// Marking read and unread share a moment, as do adding to a space and returning to the inbox. For
// removeFromSpace the expected nullopt means that there is nothing to play.
TEST(Feedback, ThreadActionsPlayTheirMoments) {
    const struct {
        ThreadAction action;
        std::optional<FeedbackMoment> moment;
    } cases[] = {
        {ThreadAction::archive(), FeedbackMoment::archive},
        {ThreadAction::trash(), FeedbackMoment::trash},
        {ThreadAction::markRead(), FeedbackMoment::read},
        {ThreadAction::markUnread(), FeedbackMoment::read},
        {ThreadAction::snooze({}), FeedbackMoment::snooze},
        {ThreadAction::addToSpace("s"), FeedbackMoment::move},
        {ThreadAction::returnToInbox(), FeedbackMoment::move},
        {ThreadAction::removeFromSpace("s"), std::nullopt},
        {ThreadAction::unsubscribe(), FeedbackMoment::unsubscribe},
    };
    for (const auto& c : cases) EXPECT_EQ(feedbackMoment(c.action), c.moment) << c.action.menuTitle();
}

}  // namespace
}  // namespace velmo
