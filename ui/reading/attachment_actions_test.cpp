/*
 * Drives AttachmentActions against a scratch folder and a hand-run main executor, so each test
 * decides when the spawned tasks advance. The fixture stands in for the pane and the desktop:
 * fetches resolve to files in `downloads`, choosers return preset paths, and launches are only
 * recorded. A test acts, runs the executor until idle, then reads the focus, preview, marks,
 * clipboard or files on disk. Files named in `slow` wait under their ID in `parked`, which lets a
 * test change something between the start and the end of a fetch.
 */
#include "ui/reading/attachment_actions.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/async/manual_main_executor.hpp"
#include "platform/async/resumer.hpp"
#include "platform/clipboard/in_memory_clipboard.hpp"
#include "platform/files/temporary_directory.hpp"
#include "ui/reading/attachment_transfers.hpp"
#include "ui/sources/empty_inbox_source_fixture.hpp"

namespace velmo {
namespace {

using ChipKey = AttachmentKeyPress::Key;

// Reads in binary so line ends are compared as written. A file that cannot be opened gives an
// empty string, so tests compare against content that is not empty.
std::string readAttachmentBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A pane whose files are served from a scratch folder: at once, after the test answers (slow), or
// never (failed).
class AttachmentActionsTest : public ::testing::Test {
protected:
    // Leaves the desktop's `isRiskyContent` and `files` empty: risk then rests on names and
    // declared types, and the file copies run on the main executor, where runUntilIdle completes
    // them.
    AttachmentActionsTest() {
        std::filesystem::create_directories(downloads);
        std::filesystem::create_directories(chosen);
        AttachmentActions::Pane pane;
        pane.transfers = transfers;
        pane.main = main.executor();
        pane.files = [this] { return files; };
        pane.fetch = [this](AttachmentSummary file) { return fetch(std::move(file)); };
        AttachmentDesktop desktop;
        desktop.open = [this](const std::filesystem::path& file) { launched.push_back(file); };
        desktop.chooseFile = [this](std::string name) { return choose(std::move(name)); };
        desktop.chooseFolder = [this] { return chooseFolder(); };
        desktop.clipboard = clipboard;
        actions.emplace(std::move(pane), std::move(desktop));
    }
    // The fixture's lambdas hold `this`, and the tasks reach them. This body runs before any
    // member is destroyed, so remaining work finishes while they are still valid.
    ~AttachmentActionsTest() override { main.runUntilNoWork(); }

    // Answers none for a name in `failing`, which is checked first, and waits for one in `slow`.
    // The value passed to resume() is not looked at: a parked file always ends with its path.
    asio::awaitable<std::optional<std::filesystem::path>> fetch(AttachmentSummary file) {
        if (failing.contains(file.filename)) co_return std::nullopt;
        if (slow.contains(file.filename)) {
            auto registration = [this, id = file.id()](std::shared_ptr<Resumer<bool>> answer) {
                parked[id] = std::move(answer);
            };
            co_await park<bool>(std::move(registration));
        }
        co_return downloads / file.filename;
    }
    asio::awaitable<std::optional<std::filesystem::path>> choose(std::string name) {
        offeredNames.push_back(std::move(name));
        co_return chosenFile;
    }
    asio::awaitable<std::optional<std::filesystem::path>> chooseFolder() {
        ++folderChoices;
        co_return chosenFolder;
    }

    // Writes the bytes, then lists the file in the thread, so creation order is the order the
    // showcase sees. The temporary stream closes at the end of its statement, so the content is on
    // disk before an action reads it.
    AttachmentSummary file(const std::string& id, const std::string& name, std::string bytes = "bytes",
                           std::optional<std::string> mime = std::nullopt) {
        std::ofstream(downloads / name, std::ios::binary) << bytes;
        AttachmentSummary made{"m1", id, name, std::move(mime), static_cast<std::int64_t>(bytes.size())};
        files.push_back(made);
        return made;
    }

    // The result is known as soon as handleKey returns; running the executor afterwards finishes
    // the preview, open or copy that the key started.
    bool key(ChipKey which, bool control = false, bool hasTextFocus = false) {
        const bool consumed = actions->handleKey({.key = which, .control = control}, hasTextFocus);
        main.runUntilIdle();
        return consumed;
    }

    // Members are built in this order, and the order matters: `downloads` and `chosen` need
    // `folder`, and `transfers` needs `main`. `actions` stays empty until the constructor body has
    // the pane and desktop ready.
    ManualMainExecutor main;
    TemporaryDirectory folder;
    std::filesystem::path downloads = folder.path() / "downloads";
    std::filesystem::path chosen = folder.path() / "chosen";
    std::shared_ptr<AttachmentTransfers> transfers =
        AttachmentTransfers::make(std::make_shared<EmptyInboxSource>(), main.executor());
    std::shared_ptr<InMemoryClipboard> clipboard = InMemoryClipboard::named("attachment-actions-test");
    std::vector<AttachmentSummary> files;
    std::set<std::string> failing;
    std::set<std::string> slow;
    std::map<std::string, std::shared_ptr<Resumer<bool>>> parked;
    std::vector<std::filesystem::path> launched;
    std::vector<std::string> offeredNames;
    std::optional<std::filesystem::path> chosenFile;
    std::optional<std::filesystem::path> chosenFolder;
    int folderChoices = 0;
    std::optional<AttachmentActions> actions;
};

TEST_F(AttachmentActionsTest, SpacePreviewsAgainClosesAndEscapeClosesBeforeClearingTheFocus) {
    const auto report = file("a1", "report.pdf");
    // Keys act on the focused file, so the focus is set by hand here, as a click on the chip is
    // not part of the test.
    transfers->setFocused(report.id());
    EXPECT_TRUE(key(ChipKey::space));
    ASSERT_TRUE(transfers->preview());
    EXPECT_EQ(*transfers->preview(), (AttachmentPreview{report.id(), downloads / "report.pdf"}));
    EXPECT_TRUE(key(ChipKey::space));
    EXPECT_FALSE(transfers->preview());

    EXPECT_TRUE(key(ChipKey::space));
    // The first escape takes only the preview away, which is why the focus is still expected; the
    // second finds no preview and clears the focus.
    EXPECT_TRUE(key(ChipKey::escape));
    EXPECT_FALSE(transfers->preview());
    EXPECT_EQ(transfers->focused(), report.id());
    EXPECT_TRUE(key(ChipKey::escape));
    EXPECT_FALSE(transfers->focused());
    // Without a focused chip every key passes.
    EXPECT_FALSE(key(ChipKey::space));
    EXPECT_FALSE(transfers->preview());
}

TEST_F(AttachmentActionsTest, CtrlCCopiesTheFileAsAFileListAndPlainCPasses) {
    // The space in the name tells the two forms apart: the URI must hold "%20", while the plain
    // text keeps the path as it is on disk.
    const auto report = file("a1", "Q3 report.pdf");
    transfers->setFocused(report.id());
    EXPECT_TRUE(key(ChipKey::c, true));
    const auto copied = clipboard->content();
    ASSERT_TRUE(copied);
    const std::string uri = "file://" + (downloads / "Q3%20report.pdf").string();
    EXPECT_EQ(copied->text, (downloads / "Q3 report.pdf").string());
    EXPECT_EQ(copied->items, (std::vector<ClipboardItem>{{"text/uri-list", uri + "\r\n"},
                                                         {"x-special/gnome-copied-files", "copy\n" + uri}}));
    EXPECT_EQ(transfers->focused(), report.id());

    // Without Control the same key is no copy command: it passes on and takes the focus with it.
    EXPECT_FALSE(key(ChipKey::c));
    EXPECT_FALSE(transfers->focused());
}

TEST_F(AttachmentActionsTest, ATextFieldKeepsTheKeysAndTheChipLosesItsFocus) {
    const auto report = file("a1", "report.pdf");
    for (const ChipKey which : {ChipKey::space, ChipKey::return_, ChipKey::escape}) {
        // Set again on each pass, because the key before it has just cleared the focus.
        transfers->setFocused(report.id());
        EXPECT_FALSE(key(which, false, true));
        EXPECT_FALSE(transfers->focused());
    }
    EXPECT_FALSE(transfers->preview());
    EXPECT_TRUE(launched.empty());
}

TEST_F(AttachmentActionsTest, AFocusedFileThatLeftTheThreadPassesTheKey) {
    // An ID that no listed file has. The report added next shows that the lookup does not fall
    // back to another file in the thread.
    transfers->setFocused("m9/gone");
    file("a1", "report.pdf");
    EXPECT_FALSE(key(ChipKey::space));
    EXPECT_FALSE(transfers->focused());
}

TEST_F(AttachmentActionsTest, RiskyFilesArePreviewedAndNeverLaunched) {
    // Neither file has a declared type, so the names alone make them risky.
    const auto script = file("a1", "run.sh", "#!/bin/sh\necho hi\n");
    const auto page = file("a2", "page.html", "<img src=\"http://127.0.0.1:1/x\">");
    const auto letter = file("a3", "letter.pdf");
    for (const auto& risky : {script, page}) {
        SCOPED_TRACE(risky.filename);
        EXPECT_TRUE(actions->isRisky(risky));
        actions->open(risky);
        main.runUntilIdle();
        ASSERT_TRUE(transfers->preview());
        EXPECT_EQ(transfers->preview()->fileID, risky.id());
        // Opening the previewed risky file again leaves the preview up.
        actions->open(risky);
        main.runUntilIdle();
        EXPECT_TRUE(transfers->preview());
    }
    EXPECT_TRUE(launched.empty());

    EXPECT_FALSE(actions->isRisky(letter));
    // The page's preview is still up at this point, so this also shows that launching a file
    // closes the preview of another.
    actions->open(letter);
    main.runUntilIdle();
    EXPECT_EQ(launched, std::vector<std::filesystem::path>{downloads / "letter.pdf"});
    EXPECT_FALSE(transfers->preview());
}

TEST_F(AttachmentActionsTest, ASlowPreviewIsDroppedWhenAnotherChipTookTheFocus) {
    slow = {"big.pdf"};
    const auto big = file("a1", "big.pdf");
    const auto small = file("a2", "small.pdf");
    actions->preview(big);
    main.runUntilIdle();
    actions->preview(small);
    // At this point the big file's fetch is parked and the focus has moved to the small one, whose
    // preview is up.
    main.runUntilIdle();
    ASSERT_TRUE(transfers->preview());
    EXPECT_EQ(transfers->preview()->fileID, small.id());
    // Must hold before the lookup below, since operator[] on a missing ID would insert a null
    // pointer and resume() would be called through it.
    ASSERT_TRUE(parked.contains(big.id()));
    parked[big.id()]->resume(true);
    main.runUntilIdle();
    // The late fetch did deliver a path, but the focus belongs to the small file, so the result is
    // discarded and neither preview nor focus moves.
    EXPECT_EQ(transfers->preview()->fileID, small.id());
    EXPECT_EQ(transfers->focused(), small.id());
}

TEST_F(AttachmentActionsTest, OneFileSavesThroughTheChooserUnderItsSafeNameWithoutAnExecuteBit) {
    const auto report = file("a1", "Q3:plan.sh", "#!/bin/sh\n");
    chosenFile = chosen / "kept.sh";
    // The target exists already, so the content check below proves that a single save replaces the
    // file the user picked.
    std::ofstream(*chosenFile) << "older";
    actions->saveAttachments({report}, "m1");
    main.runUntilIdle();
    EXPECT_EQ(offeredNames, std::vector<std::string>{"Q3-plan.sh"});
    EXPECT_EQ(readAttachmentBytes(*chosenFile), "#!/bin/sh\n");
    struct stat status {};
    ASSERT_EQ(::stat(chosenFile->c_str(), &status), 0);
    // The mask covers the execute bits of owner, group and others; none may be set, even though
    // the saved file is a shell script.
    EXPECT_EQ(status.st_mode & 0111, 0u);
    // A single save sets no marks.
    EXPECT_TRUE(transfers->savingMessages().empty());
    EXPECT_TRUE(transfers->savedMessages().empty());
    EXPECT_EQ(folderChoices, 0);
}

TEST_F(AttachmentActionsTest, SeveralFilesSaveIntoAFolderKeepingBothNames) {
    const auto report = file("a1", "report.pdf", "new report");
    const auto notes = file("a2", "notes.txt", "notes");
    chosenFolder = chosen;
    // The name is already taken in the folder. Saving several files must not replace it, unlike a
    // single save, so the new report lands as "report 2.pdf".
    std::ofstream(chosen / "report.pdf") << "old report";
    actions->saveAttachments({report, notes}, "m1");
    main.runUntilIdle();
    EXPECT_EQ(readAttachmentBytes(chosen / "report.pdf"), "old report");
    EXPECT_EQ(readAttachmentBytes(chosen / "report 2.pdf"), "new report");
    EXPECT_EQ(readAttachmentBytes(chosen / "notes.txt"), "notes");
    EXPECT_TRUE(transfers->savingMessages().empty());
    EXPECT_EQ(transfers->savedMessages(), std::set<std::string>{"m1"});
    EXPECT_TRUE(offeredNames.empty());
}

TEST_F(AttachmentActionsTest, AFailedFileOfSeveralLeavesTheOthersSavedButNoSavedMark) {
    // The failing report comes first and the slow notes second, so the run is held open after a
    // failure, with the final mark not yet decided.
    slow = {"notes.txt"};
    failing = {"report.pdf"};
    const auto report = file("a1", "report.pdf");
    const auto notes = file("a2", "notes.txt", "notes");
    chosenFolder = chosen;
    actions->saveAll({report, notes}, "m1");
    main.runUntilIdle();
    // Saving until the last file is handled.
    EXPECT_EQ(transfers->savingMessages(), std::set<std::string>{"m1"});
    parked[notes.id()]->resume(true);
    main.runUntilIdle();
    EXPECT_EQ(readAttachmentBytes(chosen / "notes.txt"), "notes");
    EXPECT_FALSE(std::filesystem::exists(chosen / "report.pdf"));
    EXPECT_TRUE(transfers->savingMessages().empty());
    // The notes were copied, yet the earlier failure still counts: the saving mark goes and no
    // saved mark takes its place.
    EXPECT_TRUE(transfers->savedMessages().empty());
}

TEST_F(AttachmentActionsTest, ACancelledFolderChoiceMarksNothing) {
    const auto report = file("a1", "report.pdf");
    const auto notes = file("a2", "notes.txt");
    // `chosenFolder` was never set, so the chooser answers none. With no message ID the key would
    // be the empty string, and the empty sets show that it was not marked either.
    actions->saveAll({report, notes}, std::nullopt);
    main.runUntilIdle();
    EXPECT_EQ(folderChoices, 1);
    EXPECT_TRUE(transfers->savingMessages().empty());
    EXPECT_TRUE(transfers->savedMessages().empty());
}

TEST_F(AttachmentActionsTest, TheShowcaseShowsEachChipStateInTurnOrFetchesEverything) {
    // The fixture's fetch does not touch the transfers, so a parked entry is the only sign that a
    // download really began.
    slow = {"c.pdf", "g.pdf"};
    const auto a = file("a1", "a.pdf");
    const auto b = file("a2", "b.pdf");
    const auto c = file("a3", "c.pdf");
    const auto d = file("a4", "d.pdf");
    // Any mode other than "fetch" cycles the states: a to d have positions 0 to 3 and so meet each
    // case once.
    actions->showcase("showcase");
    main.runUntilIdle();
    EXPECT_EQ(transfers->state(a), AttachmentChipState::remote());
    EXPECT_EQ(transfers->state(b), AttachmentChipState::downloading(0.42));
    EXPECT_TRUE(parked.contains(c.id()));
    EXPECT_EQ(transfers->state(d), AttachmentChipState::failed(AttachmentFailure::Case::failed));
    parked[c.id()]->resume(true);

    // Added after the first showcase, so its parked entry can only come from the "fetch" run,
    // which covers every file whatever its position.
    const auto g = file("a5", "g.pdf");
    actions->showcase("fetch");
    main.runUntilIdle();
    EXPECT_TRUE(parked.contains(g.id()));
    // The file c parked a second time under the same ID, replacing its earlier entry. Answering
    // them all leaves no task waiting when the fixture is torn down.
    for (const auto& [id, answer] : parked) answer->resume(true);
}

}  // namespace
}  // namespace velmo
