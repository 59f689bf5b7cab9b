/*
 * Drives the well as a view would and checks what it shows, announces, counts and returns. The
 * fixture replaces real time with a virtual clock and a main loop run by hand, so the wait after a
 * refusal can be tested to the millisecond. Advancing time and running the loop go together, since
 * the delayed hide acts on that loop. The last test measures real files, folders, links and pipes,
 * then drops some of them on a well.
 */
#include "ui/composer/drop_well_state.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>

#include "platform/async/manual_main_executor.hpp"
#include "platform/async/virtual_clock.hpp"
#include "platform/files/temporary_directory.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t kWellMegabyte = 1'000'000;

DropCandidate dropFile(std::int64_t size, const char* name = "file.pdf") { return {name, size, false}; }

// An attach well with a 25 MB limit on a hand-run main loop and a virtual clock, recording what
// it announces and how often its observers hear of a change.
struct DropWellFixture {
    ManualMainExecutor main;
    // Built on the loop's context, so the loop is declared first and is destroyed after the clock.
    VirtualClock clock{main.context()};
    std::unique_ptr<DropWellState> well;
    std::vector<std::string> announced;
    int changes = 0;
    // Declared after the counter and the well; it ends by itself, and its weak link lets it
    // outlive the well that the destructor resets.
    DropWellState::Observation observation;

    explicit DropWellFixture(DropPurpose purpose = DropPurpose::attach)
        : well(std::make_unique<DropWellState>(purpose, main.executor(), clock.sleep(), *Locale::named("en_US"))) {
        well->limitBytes = [] { return 25 * kWellMegabyte; };
        well->announce = [this](const std::string& text) { announced.push_back(text); };
        observation = well->observe([this] { ++changes; });
    }
    ~DropWellFixture() {
        // Destroying the well cancels a pending hide; the loop then runs so that the cancelled
        // work can finish while the clock and the loop still exist.
        well.reset();
        main.runUntilNoWork();
    }

    void advance(Duration duration) {
        clock.advance(duration);
        main.runUntilIdle();
    }
};

TEST(DropWellState, StartsHiddenAndEmpty) {
    ManualMainExecutor main;
    // This sleep returns at once, which does not matter here: without a refused drop no hide is
    // scheduled.
    const DropWellState well(DropPurpose::newMail, main.executor(), [](Duration) -> asio::awaitable<void> { co_return; });
    EXPECT_EQ(well.purpose(), DropPurpose::newMail);
    EXPECT_FALSE(well.isShown());
    EXPECT_EQ(well.content(), DropWellContent());
    EXPECT_EQ(well.shakes(), 0);
    EXPECT_EQ(well.landings(), 0);
    EXPECT_TRUE(well.accepts());
    EXPECT_EQ(well.attachedBytes(), 0);
    // 0 means no limit, so a well whose owner sets nothing refuses no file for its size.
    EXPECT_EQ(well.limitBytes(), 0);
    EXPECT_FALSE(well.announce);
}

TEST(DropWellState, AnnouncesWhatTheDragWouldDoOnlyWhenItChanges) {
    DropWellFixture f;
    f.well->enter(2);
    EXPECT_TRUE(f.well->isShown());
    // Each file is under 25 MB, but together they make 30 MB. The line stays the one spoken at
    // enter; the new hint alone causes the second announcement. The repeated update yields equal
    // content, so it is neither spoken nor told to observers.
    f.well->update({dropFile(15 * kWellMegabyte, "a.mov"), dropFile(15 * kWellMegabyte, "b.mov")});
    f.well->update({dropFile(15 * kWellMegabyte, "a.mov"), dropFile(15 * kWellMegabyte, "b.mov")});
    EXPECT_TRUE(f.well->accepts());
    EXPECT_EQ(f.announced, (std::vector<std::string>{"Drop 2 files to attach",
                                                     "Drop 2 files to attach. Too large to send: 30 MB of 25 MB"}));
    // Shown once, then the hint: the same files again change nothing the view reads.
    EXPECT_EQ(f.changes, 2);

    f.well->hide();
    EXPECT_FALSE(f.well->isShown());
    EXPECT_TRUE(f.well->files().empty());
    EXPECT_EQ(f.well->content().hint, "Too large to send: 30 MB of 25 MB");  // kept for the fade-out
}

TEST(DropWellState, IgnoresMeasuredItemsWhileHidden) {
    DropWellFixture f;
    // Measuring may finish after the drag has left; such a late result must not fill or show the
    // well.
    f.well->update({dropFile(1)});
    EXPECT_FALSE(f.well->isShown());
    EXPECT_TRUE(f.well->files().empty());
    EXPECT_EQ(f.well->content(), DropWellContent());
    EXPECT_TRUE(f.announced.empty());
    EXPECT_EQ(f.changes, 0);
}

TEST(DropWellState, LandsAnAcceptedDropAndHandsTheFilesOn) {
    DropWellFixture f;
    f.well->attachedBytes = [] { return 20 * kWellMegabyte; };
    f.well->enter(1);
    // Entering has already announced its line; clearing it leaves only what the drop itself would
    // say.
    f.announced.clear();
    const std::vector<DropCandidate> files{dropFile(10 * kWellMegabyte)};
    // 20 MB attached and 10 MB dropped make 30 MB, past the limit of 25 MB, but the file alone is
    // below it.
    EXPECT_EQ(f.well->drop(files), files);  // over the mail's limit is a warning only
    EXPECT_FALSE(f.well->isShown());
    EXPECT_EQ(f.well->landings(), 1);
    EXPECT_EQ(f.well->shakes(), 0);
    EXPECT_TRUE(f.announced.empty());
}

TEST(DropWellState, ShakesAtARefusedDropAndHidesItAfterAWhile) {
    DropWellFixture f;
    f.well->enter(1);
    f.announced.clear();
    EXPECT_EQ(f.well->drop({dropFile(30 * kWellMegabyte, "film.mov")}), std::nullopt);
    EXPECT_EQ(f.well->shakes(), 1);
    EXPECT_EQ(f.well->landings(), 0);
    EXPECT_FALSE(f.well->accepts());
    EXPECT_EQ(f.announced, std::vector<std::string>{"Too large to attach: 30 MB of 25 MB"});

    // One millisecond short of the 1600 ms a refusal stays; the next step reaches it exactly.
    f.advance(1599ms);
    EXPECT_TRUE(f.well->isShown());
    f.advance(1ms);
    EXPECT_FALSE(f.well->isShown());
    // The refusal stays until the next drag refreshes the content.
    EXPECT_EQ(f.well->content().refusal, DropRefusal::tooLarge(30 * kWellMegabyte, 25 * kWellMegabyte));
    // The delayed hide changes visibility alone, whereas hide() also clears the files.
    EXPECT_EQ(f.well->files().size(), 1u);
}

TEST(DropWellState, KeepsShowingWhenANewDragEntersBeforeTheHide) {
    DropWellFixture f;
    // Unlike an update, a drop is judged even while the well is hidden.
    f.well->drop({{"Photos", 0, true}});  // a drop on a hidden well shows it
    EXPECT_TRUE(f.well->isShown());
    EXPECT_EQ(f.announced, std::vector<std::string>{"Folders can\u2019t be attached. Drop the files in it."});
    f.advance(1s);
    // At 1 s the hide is still 600 ms away. Entering cancels it, so the 5 s that follow pass its
    // due time without hiding the new drag.
    f.well->enter(3);
    f.advance(5s);
    EXPECT_TRUE(f.well->isShown());
    EXPECT_EQ(f.well->content().line, "Drop 3 files to attach");
    EXPECT_EQ(f.clock.sleeperCount(), 0u);
}

TEST(DropWellState, ANewRefusalRestartsTheWait) {
    DropWellFixture f;
    f.well->drop({dropFile(30 * kWellMegabyte)});
    f.advance(1s);
    // The first hide was due at 1.6 s; this refusal replaces it with one due at 2.6 s. The well is
    // therefore still shown at 2 s and gone after the last 600 ms.
    f.well->drop({dropFile(31 * kWellMegabyte)});
    EXPECT_EQ(f.well->shakes(), 2);
    f.advance(1s);
    EXPECT_TRUE(f.well->isShown());
    f.advance(600ms);
    EXPECT_FALSE(f.well->isShown());
}

TEST(DropWellState, APendingHideNeverTouchesAWellThatIsGone) {
    DropWellFixture f;
    f.well->drop({dropFile(30 * kWellMegabyte)});
    f.well.reset();
    f.advance(2s);  // the address sanitizer would catch a touch of the freed well
    EXPECT_EQ(f.clock.sleeperCount(), 0u);
    // The one change is the refusal itself; neither destroying the well nor the passing of its due
    // time tells the observer again.
    EXPECT_EQ(f.changes, 1);
}

TEST(DropWellState, StopsTellingAnObserverThatLetGo) {
    DropWellFixture f;
    // Assigning an empty observation removes the old callback from the well's map.
    f.observation = DropWellState::Observation();
    f.well->enter(1);
    EXPECT_EQ(f.changes, 0);
}

TEST(DropWellState, MeasuresRealFilesAsTheyAreOnDisk) {
    TemporaryDirectory directory;
    // The temporary stream closes at the end of this statement, so the five bytes are on disk
    // before anything measures them.
    std::ofstream(directory.file("notes.txt")) << "hello";
    std::filesystem::create_directory(directory.file("Photos"));
    std::filesystem::create_directory_symlink(directory.file("Photos"), directory.file("link-to-photos"));
    std::filesystem::create_symlink(directory.file("notes.txt"), directory.file("link-to-notes"));
    // A pipe is no file to attach, nor is a link to one; a dangling link cannot be read at all.
    ASSERT_EQ(::mkfifo(directory.file("pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink(directory.file("pipe"), directory.file("link-to-pipe"));
    std::filesystem::create_symlink(directory.file("gone"), directory.file("dangling"));

    const struct {
        const char* name;
        std::filesystem::path path;
        // Links keep their own name but take the kind and size of their target, so both are
        // compared.
        DropCandidate expected;
    } cases[] = {
        {"a file", directory.file("notes.txt"), {"notes.txt", 5, false}},
        {"a folder", directory.file("Photos"), {"Photos", 0, true}},
        {"a folder named with a trailing slash", directory.path() / "Photos" / "", {"Photos", 0, true}},
        {"a link to a folder is the folder", directory.file("link-to-photos"), {"link-to-photos", 0, true}},
        {"a link to a file has the file's size", directory.file("link-to-notes"), {"link-to-notes", 5, false}},
        {"a pipe is special", directory.file("pipe"), {"pipe", 0, false, true}},
        {"a link to a pipe is special", directory.file("link-to-pipe"), {"link-to-pipe", 0, false, true}},
        {"a device is special", "/dev/null", {"null", 0, false, true}},
        {"an item that cannot be read is a file of 0 bytes", directory.file("dangling"), {"dangling", 0, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DropCandidate(c.path), c.expected);
    }

    DropWellFixture f;
    f.well->enter(2);
    const std::vector<DropCandidate> unreadable{DropCandidate(directory.file("notes.txt")),
                                                DropCandidate(directory.file("dangling"))};
    // The dangling link counts as 0 bytes and refuses nothing, so both items come back unchanged
    // and in order.
    EXPECT_EQ(f.well->drop(unreadable), unreadable);
    // Reading a pipe to attach it would block: refused like a folder, whole.
    f.well->enter(2);
    // One special item is enough: the readable text file beside it is not handed on either.
    EXPECT_EQ(f.well->drop({DropCandidate(directory.file("notes.txt")), DropCandidate(directory.file("link-to-pipe"))}),
              std::nullopt);
    EXPECT_EQ(f.well->content().line, "Only files can be attached.");
    EXPECT_EQ(f.well->content().refusal, DropRefusal::notAFile());
    // Entering again cancels the hide from the refusal above and replaces its content, so the
    // folder refusal below comes from this drop.
    f.well->enter(2);
    EXPECT_EQ(f.well->drop({DropCandidate(directory.file("notes.txt")), DropCandidate(directory.file("link-to-photos"))}),
              std::nullopt);
    EXPECT_EQ(f.well->content().refusal, DropRefusal::folder());
}

}  // namespace
}  // namespace velmo
