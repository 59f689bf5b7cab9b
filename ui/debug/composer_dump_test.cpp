/*
 * Tests the dump on two levels. sentHeaderLines gets mail text, either built by MailBuilder or
 * written out by hand, while composerDumpLines runs on a session set up by the wired fixture.
 * Those tests put the composer or provider into a state and then compare whole blocks of lines or
 * look one up by its label. Each lookup builds a new dump, so a result taken before a change does
 * not show that change.
 */
#include "ui/debug/composer_dump.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "core/content/mail_builder.hpp"
#include "core/content/outgoing_mail.hpp"
#include "core/content/time_zone.hpp"
#include "ui/practice/simulated_mail_provider.hpp"
#include "ui/practice/synthetic_engine.hpp"
#include "ui/practice/synthetic_inbox_source.hpp"
#include "ui/debug/wired_composer_fixture.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// A reply as the sending path builds it: folded Subject and Content-Type, the thread's ids.
std::string builtReply(std::size_t references) {
    OutgoingMail mail;
    mail.messageID = "<m1@example.com>";
    mail.from = MailAddress{"Noor", "noor@example.com"};
    mail.to = {MailAddress{"Ann", "ann@example.org"}};
    mail.cc = {MailAddress{std::nullopt, "bo@example.org"}};
    // With its name this header is 94 characters long, past the 78 that mail lines usually keep
    // to, and the space between the two long words is a place to fold it. A short subject would
    // leave unfolding untested.
    mail.subject = "Re: " + std::string(40, 'a') + " " + std::string(40, 'b');
    mail.text = "Thanks";
    mail.inReplyTo = "<p1@example.org>";
    // The number of ids sets the length of the header block: one or two for an ordinary reply, 300
    // to push its end past the bytes the provider keeps.
    for (std::size_t index = 0; index < references; ++index) {
        mail.references.push_back("<p" + std::to_string(index) + "@example.org>");
    }
    // The boundary is passed in and the time zone is fixed, so neither makes two builds of the
    // same reply differ. The provider test relies on that when it compares the headers of two
    // separate builds.
    return MailBuilder::build(mail, TimeZone::fixed(0s), "velmo-boundary-0123456789-0123456789-0123456789");
}

// Skips the two leading spaces and stops before the colon: in "  To: x" the colon is at 4, which
// leaves the two characters "To". It expects lines of exactly that form.
std::vector<std::string> names(const std::vector<std::string>& lines) {
    std::vector<std::string> found;
    for (const std::string& line : lines) found.push_back(line.substr(2, line.find(':') - 2));
    return found;
}

TEST(SentHeaderLines, ListTheChosenHeadersUnfoldedInTheMailsOrder) {
    const std::string reply = builtReply(2);
    // These two checks secure the premise. If the builder stopped folding, the comparisons below
    // could pass without any header being unfolded.
    ASSERT_NE(reply.find("Subject: Re: aaaa"), std::string::npos);
    ASSERT_NE(reply.find("\r\n "), std::string::npos) << "the subject or content type is folded";
    const std::vector<std::string> lines = sentHeaderLines(reply);
    // Comparing the complete list of names checks the order too, and shows that headers such as
    // From are left out.
    EXPECT_EQ(names(lines), (std::vector<std::string>{"To", "Cc", "Subject", "In-Reply-To", "References", "Content-Type"}));
    EXPECT_EQ(lines[0], "  To: Ann <ann@example.org>");
    EXPECT_EQ(lines[2], "  Subject: Re: " + std::string(40, 'a') + " " + std::string(40, 'b'));
    EXPECT_EQ(lines[3], "  In-Reply-To: <p1@example.org>");
    EXPECT_EQ(lines[4], "  References: <p0@example.org> <p1@example.org>");
    for (const std::string& line : lines) EXPECT_EQ(line.find('\r'), std::string::npos) << line;

    // Names match exactly, and the body's lines are no headers.
    EXPECT_EQ(sentHeaderLines("subject: quiet\r\nSubject: Real\r\nDate: Mon, 1 Jan 2024\r\nSubjects: x\r\n\r\n"
                              "To: not@header.example\r\n"),
              (std::vector<std::string>{"  Subject: Real"}));
    // A short mail of headers alone is all header.
    EXPECT_EQ(sentHeaderLines("To: a@example.org\r\nSubject: s"),
              (std::vector<std::string>{"  To: a@example.org", "  Subject: s"}));
    // Empty text splits into one empty field, which matches none of the chosen names.
    EXPECT_TRUE(sentHeaderLines("").empty());
}

TEST(SentHeaderLines, AReferencesListPastTheKeptBytesListsOnlyTheHeadersBeforeIt) {
    // The 300 ids of 16 to 18 characters each make a References header of more than 5000 bytes.
    const std::string reply = builtReply(300);
    ASSERT_GT(reply.find("\r\n\r\n"), SimulatedMailProvider::keptSentBytes);
    // Exactly as long as the provider's limit, which is what marks a text without a blank line as
    // cut. One byte less would be read as a short mail made of headers alone.
    const std::string kept = reply.substr(0, SimulatedMailProvider::keptSentBytes);
    // References is left out because the cut runs through it, and Content-Type because it comes
    // later in the mail.
    EXPECT_EQ(names(sentHeaderLines(kept)), (std::vector<std::string>{"To", "Cc", "Subject", "In-Reply-To"}));
    // Cut at the end of a line within the References: still only what stands whole before it.
    const std::size_t lineEnd = kept.rfind("\r\n");
    std::string atLineEnd = kept.substr(0, lineEnd + 2);
    // Spaces fill the text up to the limit again, since a shorter one would not count as cut.
    // After a line break they read as a continuation of the References, which therefore still has
    // to be dropped.
    atLineEnd += std::string(SimulatedMailProvider::keptSentBytes - atLineEnd.size(), ' ');
    EXPECT_EQ(names(sentHeaderLines(atLineEnd)), (std::vector<std::string>{"To", "Cc", "Subject", "In-Reply-To"}));
}

struct ComposerDumpTest : WiredComposerTest {
    std::vector<std::string> lines() const { return composerDumpLines(*session); }
    // Returns the first line that starts with the label, or nothing, so a test can also check that
    // a line is absent. "scheduled:" does not find "composer scheduled:", because only the start
    // of a line counts.
    std::optional<std::string> line(std::string_view label) const {
        const std::vector<std::string> all = lines();
        const auto found = std::ranges::find_if(all, [&](const std::string& one) { return one.starts_with(label); });
        if (found == all.end()) return std::nullopt;
        return *found;
    }
};

TEST_F(ComposerDumpTest, WithoutADraftOneLineSaysClosedOrOpeningThenTheComposersLinesFollow) {
    practice();
    std::vector<std::string> all = lines();
    // Has to stop the test on failure, because the range taken below would otherwise run past the
    // end of the vector.
    ASSERT_GE(all.size(), 10U);
    EXPECT_EQ(all[0], "composer: closed");
    // The seven state lines follow directly on the single line that stands for the missing draft.
    const std::vector<std::string> state(all.begin() + 1, all.begin() + 8);
    EXPECT_EQ(state, (std::vector<std::string>{"send button: send", "composer tray: none", "composer note: none",
                                               "composer failure: none", "outgoing: ",
                                               "drafts in threads: 0, new: 0", "discarded: false"}));
    EXPECT_EQ(line("scheduled:"), "scheduled: ");
    EXPECT_EQ(line("reminders:"), "reminders: 0");
    // These two lines are left out when there is nothing to show, unlike the scheduled and
    // reminders lines above, which stay with an empty list or a 0.
    EXPECT_FALSE(line("time options:"));
    EXPECT_FALSE(line("thread line:"));
    // The session wires writing help and dictation into its composer.
    EXPECT_TRUE(line("writing help: offered "));
    EXPECT_TRUE(line("writing notes: levels ["));
    EXPECT_TRUE(line("dictation: "));
    EXPECT_EQ(line("dictated words:"), "dictated words: 0, can polish: false");
    EXPECT_EQ(line("pane messages:"), "pane messages: 0, newest from me: false");
    // The count is the very last line because no header lines follow when nothing was sent.
    EXPECT_EQ(all.back(), "provider took: 0");

    // The dump is read straight after the call, while the composer is opening and has no session
    // yet.
    composer->open(ComposeIntent::new_(*composer->composeAccountID()), std::nullopt);
    EXPECT_EQ(lines()[0], "composer: opening");
}

TEST_F(ComposerDumpTest, TheDraftLinesOfANewMailAndOfAReply) {
    practice();
    composer->newMail();
    ASSERT_TRUE(editing());
    composer->setInput("a@example.org, b@example.org,", ComposerField::to);
    composer->setSubject("Lunch");
    composer->setBody("First\nSecond");
    std::vector<std::string> all = lines();
    // An open draft fills the first ten lines, where a closed composer has only one.
    const std::vector<std::string> draft(all.begin(), all.begin() + 10);
    EXPECT_EQ(draft, (std::vector<std::string>{"composer: new floating", "composer to: a@example.org, b@example.org",
                                               "composer cc: ", "composer subject: Lunch",
                                               "composer text: First / Second", "composer files: ",
                                               "composer quotes: nothing", "composer scheduled: no",
                                               "composer reminder: no", "composer editable: true"}));

    composer->openSendLater();
    const auto options = line("time options: ");
    ASSERT_TRUE(options);
    // The separator shows that at least two options are offered, without tying the test to their
    // wording or times.
    EXPECT_NE(options->find(" | "), std::string::npos) << *options;
    EXPECT_EQ(line("composer tray:"), "composer tray: sendLater");
    composer->closeTray();
    // A different tray must change the tray line and also take the time options away again.
    composer->openTray(ComposerTray::suggestions(ComposerField::cc));
    EXPECT_EQ(line("composer tray:"), "composer tray: suggestions(cc)");
    EXPECT_FALSE(line("time options:"));
    composer->closeSession();

    openFirstThread();
    composer->open(ComposeIntent::reply(inbox->openThread.get()->id), std::nullopt);
    ASSERT_TRUE(editing());
    EXPECT_EQ(lines()[0], "composer: reply in thread");
    const std::string quoted = composer->session.get()->draft.quotedSender.value_or("");
    // Makes sure that the reply really quotes someone. Otherwise the comparison below would set an
    // empty name against the word "nothing".
    EXPECT_FALSE(quoted.empty());
    EXPECT_EQ(line("composer quotes:"), "composer quotes: " + quoted);
    const std::vector<ThreadMessage>& messages = inbox->threadPane->messages.get();
    EXPECT_EQ(line("pane messages:"), "pane messages: " + std::to_string(messages.size()) + ", newest from me: " +
                                          (messages.back().isFromMe() ? "true" : "false"));
}

TEST_F(ComposerDumpTest, TheSendButtonCountsTheWholeSecondsLeftUpAndStopsAtNought) {
    practice();
    const auto undoable = [&](std::chrono::milliseconds left) {
        // The send time is set from the composer's own clock, the one the dump subtracts, so the
        // time left does not depend on the system clock.
        const auto now = composer->clock();
        composer->sendState.set(ComposerSendState::undoable(ComposeSendReceipt{.id = "s", .sendsAt = now + left}, now));
        return line("send button:").value_or("");
    };
    EXPECT_EQ(undoable(3200ms), "send button: undo, 4 s left");
    // A whole number of seconds must stay as it is: 10 and not 11. The cases around it cover a
    // fraction, which goes up, and a time already past, which stops at 0.
    EXPECT_EQ(undoable(10'000ms), "send button: undo, 10 s left");
    EXPECT_EQ(undoable(-1000ms), "send button: undo, 0 s left");
    composer->sendState.set(ComposerSendState::sending());
    EXPECT_EQ(line("send button:"), "send button: sending");
    composer->sendState.set(ComposerSendState::sent());
    EXPECT_EQ(line("send button:"), "send button: sent");
}

TEST_F(ComposerDumpTest, TheProviderLinesCountWhatThePracticeGmailTookAndListTheLastOnesHeaders) {
    practice();
    const auto practiceSource = std::dynamic_pointer_cast<SyntheticInboxSource>(session->source.get());
    ASSERT_NE(practiceSource, nullptr);
    // Reached by the same path the dump takes from the session's source, so the mails sent here
    // are the ones it counts.
    const std::shared_ptr<SimulatedMailProvider> provider = practiceSource->engine()->provider();
    (void)main.run(provider->send(RawMail{.data = "To: first@example.org\r\n\r\nHello\r\n"}));
    (void)main.run(provider->send(RawMail{.data = builtReply(1)}));
    std::vector<std::string> all = lines();
    const auto took = std::ranges::find(all, "provider took: 2");
    ASSERT_NE(took, all.end());
    // Everything after the count is compared, so a header of the first mail showing up there would
    // fail the test.
    const std::vector<std::string> headers(took + 1, all.end());
    EXPECT_EQ(headers, sentHeaderLines(builtReply(1)));
    EXPECT_EQ(headers.front(), "  To: Ann <ann@example.org>");
}

TEST_F(ComposerDumpTest, ASourceOtherThanThePracticeOneTookNothing) {
    // Replaces the fixture's session, which is the one lines() reads, so the dump below is of this
    // new session.
    session = make(storeRun("box.sqlite", 2), environment(noStack()));
    // Without this check the 0 below could also come from a practice source that had taken no
    // mail.
    ASSERT_EQ(std::dynamic_pointer_cast<SyntheticInboxSource>(session->source.get()), nullptr);
    EXPECT_EQ(lines().back(), "provider took: 0");
}

}  // namespace
}  // namespace velmo
