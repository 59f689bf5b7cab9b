/*
 * Runs compose steps against a wired session and checks what they leave in the composer, its
 * outbox and the private folder. A plain table test covers the parsing; the others go through
 * step(), which hands the session and a folder inside a temporary directory to composeStep.
 * Opening, saving, sending and attaching finish after the step returns, so the tests wait for a
 * condition before they look at the result. Where nothing may happen, they check that the state
 * stayed as it was or let the main executor run idle first.
 */
#include "ui/debug/compose_step.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>

#include "platform/files/temporary_directory.hpp"
#include "ui/debug/wired_composer_fixture.hpp"
#include "ui/sources/scripted_mail_composing_fixture.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// Read as binary and whole, so that NUL bytes and line ends arrive unchanged.
std::string attachmentFileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(ComposeStepKey, CutsAtTheFirstEqualsSignAndReadsUnderscoresAsSpaces) {
    const struct {
        const char* argument;
        std::optional<ComposeStepKey> parsed;
    } cases[] = {
        {"subject=Lunch_on_Friday", ComposeStepKey{"subject", "Lunch on Friday"}},
        {"cc", ComposeStepKey{"cc", ""}},
        {"to=", ComposeStepKey{"to", ""}},
        {"timetext=a=b_c", ComposeStepKey{"timetext", "a=b c"}},
        {"=x", ComposeStepKey{"x", ""}},  // the empty key is dropped; what is left is the key
        {"new_mail", ComposeStepKey{"new_mail", ""}},  // only the value reads "_" as a space
        {"=", std::nullopt},
        {"", std::nullopt},
    };
    // The argument is printed on a failure, since the cases share this one line.
    for (const auto& one : cases) EXPECT_EQ(composeStepKey(one.argument), one.parsed) << one.argument;
}

struct ComposeStepTest : WiredComposerTest {
    TemporaryDirectory privateRoot;
    // Not created here: writing the first attachment has to make it.
    std::filesystem::path privateFolder = privateRoot.path() / "velmo";

    void SetUp() override { practice(); }
    std::optional<ComposeStepKey> step(std::string_view argument) {
        return composeStep(argument, *session, privateFolder);
    }
    std::filesystem::path attachments() const { return privateFolder / "velmo-debug-attachments"; }
    // A new mail with its fields filled, every save of them done.
    void writePlans() {
        (void)step("new");
        ASSERT_TRUE(editing());
        (void)step("to=a@example.org");
        (void)step("subject=Plans");
        (void)step("body=See_you");
        // Later steps send or schedule this draft, so a save still under way must not overlap with
        // them.
        ASSERT_TRUE(waitFor([&] { return !composer->isSaving.get() && !composer->needsSave.get(); }));
    }
};

TEST_F(ComposeStepTest, FillsTheFieldsOfANewMail) {
    EXPECT_EQ(step("new"), std::nullopt);
    // The step has returned but the draft is still being opened, which is why the next line waits.
    EXPECT_TRUE(composer->isOpening.get());
    ASSERT_TRUE(editing());
    EXPECT_EQ(draft().kind, DraftKind::new_);

    (void)step("subject=Lunch_on_Friday");
    EXPECT_EQ(draft().subject, "Lunch on Friday");
    (void)step("to=a@example.org,b@example.org");
    // One value may hold several addresses; the comma between them and the one the step adds
    // complete both.
    ASSERT_EQ(draft().to.size(), 2U);
    EXPECT_EQ(draft().to[1].email, "b@example.org");
    (void)step("type=an");
    // "an" carries no comma, so it stays input and the two recipients are unchanged.
    EXPECT_EQ(draft().to.size(), 2U);
    EXPECT_EQ(composer->input(ComposerField::to), "an");

    (void)step("cc");
    EXPECT_TRUE(composer->session.get()->showsCc);
    // A bare key shows the field and types nothing into it.
    EXPECT_TRUE(draft().cc.empty());
    (void)step("bcc=someone@example.org");
    EXPECT_TRUE(composer->session.get()->showsBcc);
    // "bcc" ignores its value: the field is shown, but the address does not arrive.
    EXPECT_TRUE(draft().bcc.empty());
    (void)step("cc=c@example.org");
    ASSERT_EQ(draft().cc.size(), 1U);
    EXPECT_EQ(draft().cc[0].email, "c@example.org");
}

TEST_F(ComposeStepTest, GeneratedRecipientsArePersonOneOnwardOnOneInventedDomain) {
    (void)step("new");
    ASSERT_TRUE(editing());
    (void)step("recipients=3");
    ASSERT_EQ(draft().to.size(), 3U);
    for (std::size_t index = 0; index < 3; ++index) {
        EXPECT_EQ(draft().to[index].email, "person" + std::to_string(index + 1) + "@example.net");
    }
    (void)step("recipients=0");
    (void)step("recipients=-2");
    // Neither 0 nor -2 counts as a missing number, so the default of twelve is not used.
    EXPECT_EQ(draft().to.size(), 3U);
    // Twelve without a number; those already there are not added twice.
    (void)step("recipients");
    // The first three of the twelve are already there, so nine are new and the total is 12, not
    // 15.
    EXPECT_EQ(draft().to.size(), 12U);
    EXPECT_EQ(draft().to.back().email, "person12@example.net");
}

TEST_F(ComposeStepTest, ABodyReplacesTheOwnTextAndKeepsTheSignatureAndQuoteBelowIt) {
    openFirstThread();
    (void)step("reply");
    ASSERT_TRUE(editing());
    EXPECT_EQ(draft().kind, DraftKind::reply);
    // A signature and a quote, the part below the own text that must survive.
    const std::string below = "\n\n-- \nNoor\n\n> What about Friday?";
    // Set directly and not through a step, so the starting body is known exactly.
    composer->setBody("Earlier words" + below);

    (void)step("body=First_line\\nSecond_line");
    // The step holds a backslash and an "n" as two characters; they come out as one line break.
    EXPECT_EQ(draft().body, "First line\nSecond line" + below);
    EXPECT_EQ(draft().ownText(), "First line\nSecond line");
    (void)step("body=Thanks");
    EXPECT_EQ(draft().body, "Thanks" + below);
    // A lone backslash stays; only a backslash and "n" make a line break.
    (void)step("body=a\\b");
    // Here the character after the backslash is "b", so both are kept.
    EXPECT_EQ(draft().ownText(), "a\\b");
}

TEST_F(ComposeStepTest, KeysWithoutWhatTheyNeedDoNothing) {
    // No thread open: none of the thread's keys opens anything.
    for (const char* argument : {"reply", "replyall", "forward", "quick=1", "threadremindtray", "threadremind=tomorrow",
                                 "sendreceipt", "scheduled", "send", "subject=x", "later=tomorrow_9am"}) {
        // An empty result means the key was recognised, although there was nothing for it to act
        // on.
        EXPECT_EQ(step(argument), std::nullopt) << argument;
        EXPECT_FALSE(composer->isOpening.get()) << argument;
        EXPECT_FALSE(composer->session.get()) << argument;
        // "later" in particular opens no tray without a draft, so its time text is not chosen from
        // anything either.
        EXPECT_FALSE(composer->tray.get()) << argument;
    }
    EXPECT_EQ(step("="), std::nullopt);

    openFirstThread();
    const std::vector<std::string> replies = inbox->threadPane->quickReplies();
    ASSERT_FALSE(replies.empty());
    // The numbers just below and just above the valid range, then text that is no number, then no
    // value at all.
    for (const std::string& argument :
         std::vector<std::string>{"quick=0", "quick=" + std::to_string(replies.size() + 1), "quick=x", "quick"}) {
        (void)step(argument);
        EXPECT_FALSE(composer->isOpening.get()) << argument;
    }
    (void)step("quick=1");
    ASSERT_TRUE(editing());
    EXPECT_EQ(draft().kind, DraftKind::reply);
    // The reply's text comes first in the body; whatever else the draft holds follows it.
    EXPECT_TRUE(draft().body.starts_with(replies[0])) << draft().body;
}

TEST_F(ComposeStepTest, NewWithoutAnAccountDoesNothing) {
    composer->accounts.set({});
    // Makes sure that emptying the accounts really leaves none to write from, so the check below
    // tests the intended case.
    ASSERT_EQ(composer->composeAccountID(), std::nullopt);
    (void)step("new");
    EXPECT_FALSE(composer->isOpening.get());
}

TEST_F(ComposeStepTest, KeysTheComposerDoesNotHoldGoOnWithTheirValue) {
    EXPECT_EQ(step("rewrite"), (ComposeStepKey{"rewrite", ""}));
    // The value comes back already parsed, with spaces for underscores, so the next handler need
    // not do it again.
    EXPECT_EQ(step("instruction=Make_it_short"), (ComposeStepKey{"instruction", "Make it short"}));
    EXPECT_EQ(step("Send"), (ComposeStepKey{"Send", ""}));  // keys match exactly
    EXPECT_FALSE(composer->isOpening.get());
}

TEST_F(ComposeStepTest, LaterSchedulesTheFirstTimeTheTrayOffersAndScheduledTakesItBack) {
    writePlans();
    (void)step("latertray");
    ASSERT_EQ(composer->tray.get(), ComposerTray::sendLater());
    (void)step("timetext=tomorrow_9am");
    // The options are noted now, while the tray is open, to compare the scheduled time with the
    // first of them later.
    const std::vector<ComposerTimeOption> offered = composer->timeOptions();
    ASSERT_FALSE(offered.empty());
    // The first option has to carry a date, or the comparison further down would prove little.
    ASSERT_TRUE(offered.front().date);
    (void)step("close");
    // Closing the tray chooses nothing, so the draft is still there to be scheduled.
    EXPECT_FALSE(composer->tray.get());

    // Nothing set for later yet.
    (void)step("scheduled");
    // With nothing scheduled the key leaves the open draft alone.
    EXPECT_TRUE(composer->session.get());

    (void)step("later=tomorrow_9am");
    ASSERT_TRUE(waitFor([&] { return !composer->outbox.scheduledSends(composer->clock()).empty(); }));
    const ComposeSendStatus scheduled = composer->outbox.scheduledSends(composer->clock()).front();
    EXPECT_EQ(scheduled.subject, "Plans");
    // "later" opens the tray, sets the text and chooses in one step, and ends at the same time the
    // tray offered by hand.
    EXPECT_EQ(scheduled.scheduledFor, offered.front().date);
    // The draft has to leave the composer first, so that the one seen after the next step is the
    // one brought back.
    ASSERT_TRUE(waitFor([&] { return !composer->session.get(); }));

    (void)step("scheduled");
    ASSERT_TRUE(waitFor([&] { return composer->session.get().has_value(); }));
    EXPECT_EQ(draft().subject, "Plans");
}

TEST_F(ComposeStepTest, SendUndoDiscardAndRestore) {
    writePlans();
    (void)step("hold");
    EXPECT_TRUE(composer->holdsSent);
    (void)step("send");
    // The send can only be taken back while it is in its undo window, so the test waits for that
    // state.
    ASSERT_TRUE(waitFor([&] {
        return std::holds_alternative<ComposerSendState::Undoable>(composer->sendState.get().value);
    }));
    (void)step("undo");
    // Undoing brings the same mail back for editing, as its subject shows.
    ASSERT_TRUE(waitFor([&] { return composer->isEditing(); }));
    EXPECT_EQ(draft().subject, "Plans");

    (void)step("discard");
    EXPECT_FALSE(composer->session.get());
    // The discarded draft is kept aside, which is what "undiscard" restores from.
    ASSERT_TRUE(composer->discarded.get());
    (void)step("undiscard");
    ASSERT_TRUE(composer->session.get());
    EXPECT_EQ(draft().subject, "Plans");
    // Once restored it is no longer held as discarded.
    EXPECT_FALSE(composer->discarded.get());

    (void)step("receipt");
    EXPECT_TRUE(draft().asksForReadReceipt);
    (void)step("remindtray");
    EXPECT_EQ(composer->tray.get(), ComposerTray::remindMe());
    (void)step("close");
    (void)step("close");
    // Two closes were needed: the first shut the reminder tray, the second the draft.
    EXPECT_FALSE(composer->session.get());
}

TEST_F(ComposeStepTest, AReadReceiptGoesForTheFirstMessageThatAsksForOne) {
    openFirstThread();
    const auto scripted = std::make_shared<ScriptedMailComposing>();
    // A composer on scripted mail takes the place of the wired one, so that each receipt sent is
    // recorded and can be counted. The inbox and its open thread stay.
    session->composer.set(ComposerModel::make(
        {.composing = scripted, .calendar = Calendar::current(), .locale = Locale::current(), .mainExecutor = main.executor()}));
    std::vector<ThreadMessage> messages = inbox->threadPane->messages.get();
    (void)step("sendreceipt");
    // Lets a receipt wrongly sent come through before its absence is checked.
    main.runUntilIdle();
    EXPECT_TRUE(scripted->receipts.empty()) << "no message asks";

    // Two copies of the first message are added, both asking for a receipt and told apart by their
    // ids. The one added first must win, although the messages before it do not ask.
    messages.push_back(messages.front());
    messages.back().id = "asking";
    messages.back().summary.asksForReadReceipt = true;
    messages.push_back(messages.back());
    messages.back().id = "asking later";
    inbox->threadPane->messages.set(messages);
    (void)step("sendreceipt");
    ASSERT_TRUE(waitFor([&] { return !scripted->receipts.empty(); }));
    // One step sends one receipt, even with two messages asking.
    ASSERT_EQ(scripted->receipts.size(), 1U);
    EXPECT_EQ(scripted->receipts[0].first, "asking");
    // The receipt carries the id of the thread that is open, not only that of the message.
    EXPECT_EQ(scripted->receipts[0].second, inbox->openThread.get()->id);
}

TEST_F(ComposeStepTest, AttachWritesZeroBytesIntoThePrivateFolderAndAttachesThem) {
    (void)step("new");
    ASSERT_TRUE(editing());
    // Names and sizes that attach nothing come first: only the later files arrive.
    for (const char* refused : {"attach=../x,1", "attach=a/b", "attach=x,-1", "attach=x,25601", "attach=..", "attach"}) {
        (void)step(refused);
    }
    (void)step("attach=report.pdf,2048");
    (void)step("attach=notes.txt");
    (void)step("attach=empty.txt,0");
    // Exactly three attachments: one from a refused step would make the count differ.
    ASSERT_TRUE(waitFor([&] { return draft().attachments.size() == 3; }));
    std::vector<std::pair<std::string, std::int64_t>> attached;
    for (const ComposeAttachment& file : draft().attachments) attached.emplace_back(file.filename, file.size);
    // Sorted because the attachments may arrive in another order than the steps were given.
    std::ranges::sort(attached);
    // A size left out means 1 KiB, hence 1024 bytes, and 2048 KiB are 2097152 bytes.
    EXPECT_EQ(attached, (std::vector<std::pair<std::string, std::int64_t>>{
                            {"empty.txt", 0}, {"notes.txt", 1024}, {"report.pdf", 2'097'152}}));

    const std::string bytes = attachmentFileText(attachments() / "report.pdf");
    EXPECT_EQ(bytes.size(), 2'097'152U);
    // No byte other than NUL is found in the whole file.
    EXPECT_EQ(bytes.find_first_not_of('\0'), std::string::npos);
    struct stat status {};
    ASSERT_EQ(::stat(attachments().c_str(), &status), 0);
    // Only the permission bits are compared: full access for the owner, none for anyone else.
    EXPECT_EQ(status.st_mode & 0777, 0700U);
    // "../x" would have landed here, one level above the attachments folder.
    EXPECT_FALSE(std::filesystem::exists(privateFolder / "x"));
    // The two refused sizes left no file behind either, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(attachments() / "x"));
}

TEST_F(ComposeStepTest, AnEntryAtTheNameIsReplacedOnlyWhenItIsAPlainFile) {
    const std::filesystem::path outside = privateRoot.path() / "outside.txt";
    { std::ofstream(outside) << "keep me"; }
    // This first write also creates the attachments folder that the link and the directory below
    // are put into.
    ASSERT_TRUE(writeDebugAttachment(privateFolder, "first.txt", 1));

    std::filesystem::create_symlink(outside, attachments() / "link.txt");
    EXPECT_EQ(writeDebugAttachment(privateFolder, "link.txt", 4), std::nullopt);
    // The link itself is still there: it was neither followed nor replaced.
    EXPECT_TRUE(std::filesystem::is_symlink(attachments() / "link.txt"));
    std::filesystem::create_directory(attachments() / "folder");
    EXPECT_EQ(writeDebugAttachment(privateFolder, "folder", 1), std::nullopt);
    // The file the link points to was not written through.
    EXPECT_EQ(attachmentFileText(outside), "keep me");

    // A file made before is replaced whole; a second name of it keeps the old bytes.
    std::filesystem::create_hard_link(attachments() / "first.txt", privateRoot.path() / "other-name");
    const auto again = writeDebugAttachment(privateFolder, "first.txt", 2);
    ASSERT_TRUE(again);
    EXPECT_EQ(std::filesystem::file_size(*again), 2048U);
    // The other name still leads to the old file of 1 KiB, since the new one of 2 KiB was put in
    // its place under the first name only.
    EXPECT_EQ(std::filesystem::file_size(privateRoot.path() / "other-name"), 1024U);

    // Through the step, the planted link attaches nothing.
    (void)step("new");
    ASSERT_TRUE(editing());
    (void)step("attach=link.txt,4");
    (void)step("attach=after.txt");
    // The file after the refused one serves as a marker: once it has arrived, the earlier step has
    // had its turn.
    ASSERT_TRUE(waitFor([&] { return !draft().attachments.empty(); }));
    // Anything still queued gets to run, so a late second attachment would be seen by the count
    // below.
    main.runUntilIdle();
    ASSERT_EQ(draft().attachments.size(), 1U);
    EXPECT_EQ(draft().attachments[0].filename, "after.txt");
    EXPECT_EQ(attachmentFileText(outside), "keep me");
}

}  // namespace
}  // namespace velmo
