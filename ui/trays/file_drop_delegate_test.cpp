/*
 * Drives the delegate against a real drop well with real files, while time and the main loop are
 * moved by hand. Each test picks how a drag's files are read: `heldRead` keeps the answer back
 * until `arrive`, and `readOf` answers inside the call. Outcomes are read from the well, from the
 * paths the host's action received and from the recorded haptics.
 */
#include "ui/trays/file_drop_delegate.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "platform/async/manual_main_executor.hpp"
#include "platform/async/virtual_clock.hpp"
#include "platform/files/temporary_directory.hpp"
#include "ui/composer/drop_well_state.hpp"
#include "ui/feedback/feedback.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;


// Keeps the patterns in the order they were played, so a test can also tell that none was.
struct RecordingHaptics final : FeedbackHapticPerforming {
    void perform(HapticPattern pattern) override { performed.push_back(pattern); }
    std::vector<HapticPattern> performed;
};

// An attach well over real files on a hand-run main loop and a virtual clock; the host's action
// and the haptics record what reached them. Reads of the drag's files are held until `arrive`.
struct FileDropFixture {
    // The order of the members matters: the clock and the well are built from `main`, and the
    // delegate refers to the well, so each is declared after what it uses and destroyed before it.
    TemporaryDirectory directory;
    ManualMainExecutor main;
    VirtualClock clock{main.context()};
    DropWellState well{DropPurpose::attach, main.executor(), clock.sleep(), *Locale::named("en_US")};
    std::shared_ptr<RecordingHaptics> haptics = std::make_shared<RecordingHaptics>();
    std::vector<FileDropDelegate::Paths> performed;
    std::optional<FileDropDelegate> delegate;
    std::function<void(FileDropDelegate::Paths)> pendingRead;
    int reads = 0;

    // Two plain files and a folder, because the well takes files to attach but refuses a folder.
    explicit FileDropFixture(bool isEnabled = true) {
        std::ofstream(directory.file("a.txt")) << "hello";
        std::ofstream(directory.file("b.txt")) << "world!";
        std::filesystem::create_directory(directory.file("Photos"));
        auto feedback = std::make_shared<Feedback>(
            std::make_shared<SilentSoundPlayer>(), haptics, [] { return FeedbackInput::pointer; }, [] { return false; },
            [] { return true; });
        // Recording through `this` ties the delegate to the fixture's address, so the fixture must
        // stay where it was built.
        delegate.emplace(well, isEnabled, [this](const FileDropDelegate::Paths& paths) { performed.push_back(paths); }, feedback);
    }
    ~FileDropFixture() {
        // The delegate goes first, so the work that still runs on the main loop finds it gone
        // while the well and the clock are still alive.
        delegate.reset();
        main.runUntilNoWork();
    }

    // A read that answers when `arrive` is called.
    FileDropDelegate::Load heldRead() {
        // Just one answer is held: a second held read replaces the first, which is then never
        // answered.
        return [this](std::function<void(FileDropDelegate::Paths)> then) {
            ++reads;
            pendingRead = std::move(then);
        };
    }
    // A read that answers at once with these paths.
    FileDropDelegate::Load readOf(FileDropDelegate::Paths paths) {
        // The answer comes before the load returns, so its effects are in place when `entered` or
        // `drop` returns.
        return [this, paths](const std::function<void(FileDropDelegate::Paths)>& then) {
            ++reads;
            then(paths);
        };
    }
    // Clears the held callback before running it, so one read answers once. A read must be
    // pending, since calling an empty `std::function` throws.
    void arrive(FileDropDelegate::Paths paths) { std::exchange(pendingRead, nullptr)(std::move(paths)); }
    // Moving the clock is not enough by itself: the main loop has to run for the woken work to
    // take effect.
    void advance(Duration duration) {
        clock.advance(duration);
        main.runUntilIdle();
    }
};

TEST(FileDropDelegate, ShowsTheCountAtOnceAndTheFilesOnceRead) {
    FileDropFixture f;
    EXPECT_TRUE(f.delegate->validate(true));
    EXPECT_FALSE(f.delegate->validate(false));
    // The announced count of 1 gives the line without a number. The two paths read later replace
    // it, which gives "Drop 2 files to attach".
    f.delegate->entered(true, 1, f.heldRead());
    EXPECT_TRUE(f.well.isShown());
    EXPECT_EQ(f.well.content().line, "Drop to attach");
    f.arrive({f.directory.file("a.txt"), f.directory.file("b.txt")});
    EXPECT_EQ(f.well.content().line, "Drop 2 files to attach");

    EXPECT_TRUE(f.delegate->drop(true, f.readOf({f.directory.file("a.txt"), f.directory.file("b.txt")})));
    EXPECT_FALSE(f.well.isShown());
    EXPECT_EQ(f.well.landings(), 1);
    EXPECT_EQ(f.performed, (std::vector<FileDropDelegate::Paths>{{f.directory.file("a.txt"), f.directory.file("b.txt")}}));
    EXPECT_EQ(f.haptics->performed, std::vector<HapticPattern>{HapticPattern::selection});
}

TEST(FileDropDelegate, DropsFilesReadAfterTheDragLeft) {
    FileDropFixture f;
    f.delegate->entered(true, 2, f.heldRead());
    f.delegate->exited();
    // The read answers while the delegate is alive, so it is the hidden well that keeps the folder
    // out.
    f.arrive({f.directory.file("Photos")});
    EXPECT_FALSE(f.well.isShown());
    EXPECT_TRUE(f.well.files().empty());
}

// Both `entered` and `drop` stop at `validate` before they call the load, which is why no read is
// counted. `exited` has no such check and must do no harm on a well that never showed.
TEST(FileDropDelegate, ChangesNothingWhileDisabled) {
    FileDropFixture f(false);
    EXPECT_FALSE(f.delegate->validate(true));
    f.delegate->entered(true, 1, f.heldRead());
    EXPECT_FALSE(f.well.isShown());
    EXPECT_FALSE(f.delegate->drop(true, f.readOf({f.directory.file("a.txt")})));
    f.delegate->exited();
    EXPECT_EQ(f.reads, 0);
    EXPECT_FALSE(f.well.isShown());
    EXPECT_EQ(f.well.landings(), 0);
    EXPECT_TRUE(f.performed.empty());
    EXPECT_TRUE(f.haptics->performed.empty());
}

TEST(FileDropDelegate, RefusesAFolderWithAShakeEachTimeAndHidesLater) {
    FileDropFixture f;
    const FileDropDelegate::Paths withFolder{f.directory.file("a.txt"), f.directory.file("Photos")};
    // The read answers at once, so the well already knows of the folder and the drop below returns
    // false.
    f.delegate->entered(true, 2, f.readOf(withFolder));
    EXPECT_FALSE(f.delegate->drop(true, f.readOf(withFolder)));
    EXPECT_EQ(f.well.shakes(), 1);
    EXPECT_TRUE(f.well.isShown());
    f.advance(1s);
    // Dropped again before the well hid: one more shake, and the wait starts over.
    EXPECT_FALSE(f.delegate->drop(true, f.readOf(withFolder)));
    EXPECT_EQ(f.well.shakes(), 2);
    // By now 2 s have passed since the first refusal but 1 s since the second. The well is gone
    // 1.6 s after the second, so it would be hidden here already if the wait had not started over.
    f.advance(1s);
    EXPECT_TRUE(f.well.isShown());
    f.advance(600ms);
    EXPECT_FALSE(f.well.isShown());
    EXPECT_TRUE(f.performed.empty());
    EXPECT_TRUE(f.haptics->performed.empty());
}

TEST(FileDropDelegate, AnswersFromTheContentItHadAndHandsOverOnlyAnAcceptedLanding) {
    FileDropFixture f;
    // The drop comes before the files were read: taken, then refused on landing.
    f.delegate->entered(true, 1, f.heldRead());
    // The held read never answered, so the well knows a count and no folder and accepts. The
    // folder turns up on landing, which shakes the well and keeps the paths from the host.
    EXPECT_TRUE(f.delegate->drop(true, f.readOf({f.directory.file("Photos")})));
    EXPECT_EQ(f.well.shakes(), 1);
    EXPECT_EQ(f.well.content().line, "Folders can\u2019t be attached. Drop the files in it.");
    EXPECT_TRUE(f.performed.empty());

    // Accepted with nothing read: nothing to hand over.
    f.delegate->entered(true, 1, f.heldRead());
    EXPECT_TRUE(f.delegate->drop(true, f.readOf({})));
    // The well does count this as a landing, so it is the delegate's check for empty paths that
    // holds back the action and the haptic.
    EXPECT_EQ(f.well.landings(), 1);
    EXPECT_TRUE(f.performed.empty());
    EXPECT_TRUE(f.haptics->performed.empty());
}

}  // namespace
}  // namespace velmo
