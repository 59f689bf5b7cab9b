/*
 * Pins down the mail threads that SyntheticInbox makes up, both those built from a given summary
 * through conversation and those generated for an index through thread. The fixtures fix the clock
 * and the seed, so an expected sender, offset or quotation can be written out or recomputed in the
 * test. Messages run from oldest to newest, and minutesBeforeNewest counts back from the last one,
 * which stands at 0. Tests that need a certain stack search the generated profiles for an index
 * instead of naming one, so they don't depend on where the generator puts it.
 */
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/practice/synthetic_conversation_texts.hpp"
#include "ui/practice/synthetic_inbox.hpp"
#include "ui/practice/synthetic_quote_style.hpp"

namespace velmo {
namespace {

using namespace std::chrono;

// The clock is fixed, so no result depends on the day the tests run; callers vary only the seed.
SyntheticInbox contentInbox(std::uint64_t seed = SyntheticInbox::kStandardSeed) {
    SyntheticInbox inbox;
    inbox.count = 400;
    inbox.gap = 1'860;
    inbox.seed = seed;
    inbox.now = sys_days{year{2026} / 12 / 17} + hours(9);
    return inbox;
}

const Participant kHolder{std::string(SyntheticInbox::holderName), "noor.halvorsen@example.com"};
const Participant kAdaLind{"Ada Lind", "ada.lind@example.com"};
const Participant kBoEk{"Bo Ek", "bo.ek@example.com"};

// Dated one hour before the inbox's now. The flags for the holder, unread state and attachment
// keep their defaults, and a test that needs one sets it on the returned summary.
ThreadSummary mustSeeSummary(std::int64_t messages, std::vector<Participant> participants) {
    ThreadSummary summary;
    summary.subject = "Re: Plans";
    summary.snippet = "See you at ten.";
    summary.messageCount = messages;
    summary.participants = std::move(participants);
    summary.lastDate = sys_days{year{2026} / 12 / 17} + hours(8);
    return summary;
}

// The first index at or after `from` whose generated profile has the stack.
int indexOfStack(const SyntheticInbox& inbox, StackKind stack, bool withAttachment, int from = 0) {
    for (int index = from; index < inbox.count; ++index) {
        const auto profile = inbox.profile(index);
        if (profile.stack == stack && profile.hasAttachment == withAttachment) return index;
    }
    // The fatal gtest macros work only in functions returning void, so this records a failure and
    // returns 0. The caller then runs on with thread 0, and later failures in it may just follow
    // from this one.
    ADD_FAILURE() << "no such index";
    return 0;
}

TEST(SyntheticThreadContent, SameSeedAndIndexGiveTheSameContent) {
    const auto first = contentInbox();
    const auto second = contentInbox();
    const auto other = contentInbox(7);
    int differing = 0;
    for (int index = 0; index < 60; ++index) {
        SCOPED_TRACE(index);
        const SyntheticThread content = first.thread(index);
        EXPECT_EQ(content, second.thread(index));
        // Asking the same inbox twice shows that a call leaves nothing behind that would change
        // the next one.
        EXPECT_EQ(content, first.thread(index));
        // Fatal, because back() on an empty vector is undefined.
        ASSERT_FALSE(content.messages.empty());
        EXPECT_EQ(content.messages.back().minutesBeforeNewest, 0);
        if (!(other.thread(index) == content)) ++differing;
    }
    // Two seeds may agree on some threads by chance, so more than half of the 60 must differ
    // rather than each one.
    EXPECT_GT(differing, 30) << "another seed makes other threads";
}

TEST(SyntheticThreadContent, OneMessageIsTheSnippetWithoutQuotation) {
    const auto inbox = contentInbox();
    const auto thread = inbox.conversation(mustSeeSummary(1, {kAdaLind}), 5, kHolder);
    ASSERT_EQ(thread.messages.size(), 1U);
    const auto& only = thread.messages[0];
    // The sign-off is the first word of the sender's name after a blank line. With no earlier
    // message to answer, nothing follows it.
    EXPECT_EQ(only.text, "See you at ten.\n\nAda");
    EXPECT_EQ(only.minutesBeforeNewest, 0);
    EXPECT_EQ(only.from, kAdaLind);
    EXPECT_EQ(only.to, std::vector<Participant>{kHolder});
    EXPECT_EQ(thread.subject, "Re: Plans");
}

TEST(SyntheticThreadContent, TwoMessagesWithTheHolderLastQuoteTheOpeningMessage) {
    const auto inbox = contentInbox();
    auto summary = mustSeeSummary(2, {kAdaLind, kBoEk});
    // The holder is not in the participant list and joins the thread through these flags. With the
    // newest message theirs, the older one falls to Ada, the first participant.
    summary.includesMe = true;
    summary.isLastFromMe = true;
    summary.isUnread = true;
    // Three successive indexes meet each quote style once: (3 + 1) % 3 is 1 for Apple Mail, (4 +
    // 1) % 3 is 2 for Outlook, and (5 + 1) % 3 is 0 for Gmail.
    for (const int index : {3, 4, 5}) {
        SCOPED_TRACE(index);
        const auto thread = inbox.conversation(summary, index, kHolder);
        ASSERT_EQ(thread.messages.size(), 2U);
        const auto& older = thread.messages[0];
        const auto& newer = thread.messages[1];
        EXPECT_EQ(older.from, kAdaLind);
        EXPECT_FALSE(older.isFromMe);
        EXPECT_TRUE(newer.isFromMe);
        EXPECT_EQ(newer.from, kHolder);
        // An unread summary marks the newest message only; the older one counts as read.
        EXPECT_FALSE(older.isUnread);
        EXPECT_TRUE(newer.isUnread);

        const std::string olderText = *older.text;
        EXPECT_TRUE(olderText.ends_with("\n\nAda")) << olderText;
        // Drops the sign-off: two newlines and the three letters of Ada make 5 characters.
        const std::string opening = olderText.substr(0, olderText.size() - 5);
        const auto& lines = SyntheticConversationTexts::openingLines;
        EXPECT_TRUE(opening == lines[0] || opening == lines[2] ||
                    opening == "Hi Noor, a quick one before the week gets away from us.")
            << opening;
        // The newest message is at 0, so the older one's offset is a single gap, which lies
        // between 9 and 908 minutes.
        EXPECT_GE(older.minutesBeforeNewest, 9);
        EXPECT_LE(older.minutesBeforeNewest, 908);
        // Recipients: everyone but the sender, the first as "to".
        EXPECT_EQ(older.to, std::vector<Participant>{kHolder});
        EXPECT_EQ(older.cc, std::vector<Participant>{kBoEk});
        EXPECT_EQ(newer.to, std::vector<Participant>{kAdaLind});
        EXPECT_EQ(newer.cc, std::vector<Participant>{kBoEk});

        const SyntheticQuoteStyle::Case styles[] = {SyntheticQuoteStyle::gmail, SyntheticQuoteStyle::appleMail,
                                                    SyntheticQuoteStyle::outlook};
        const SyntheticQuoteStyle style = styles[(index + 1) % 3];
        // Rebuilds the message being answered as the quotation must describe it: its recipients
        // are the "to" and "cc" joined in that order, and its date is the thread's last date less
        // the offset in seconds. The style prints this date, so a wrong offset would show up in
        // the text.
        const SyntheticQuoteStyle::Quoted answered{
            kAdaLind, {kHolder, kBoEk}, summary.lastDate - duration_cast<system_clock::duration>(
                                                     duration<double>(older.minutesBeforeNewest * 60.0)),
            "Re: Plans", olderText};
        EXPECT_EQ(newer.text, style.reply("See you at ten.", answered));
        EXPECT_EQ(newer.text->find("\n\nNoor"), std::string::npos) << "the holder signs nothing";
    }
}

TEST(SyntheticThreadContent, OthersSignWithTheirFirstNameOrTheAddressLocalPart) {
    const auto inbox = contentInbox();
    const Participant nameless{"", "kit.r@example.com"};
    auto summary = mustSeeSummary(4, {nameless, kBoEk});
    const auto thread = inbox.conversation(summary, 11, kHolder);
    ASSERT_EQ(thread.messages.size(), 4U);
    // Without the holder the newest is from the first participant and older ones cycle the list.
    const Participant senders[] = {kBoEk, nameless, kBoEk, nameless};
    // A participant without a name signs with the part of the address before the @.
    const char* signOffs[] = {"Bo", "kit.r", "Bo", "kit.r"};
    for (std::size_t m = 0; m < 4; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(thread.messages[m].from, senders[m]);
        const std::string& text = *thread.messages[m].text;
        // Cuts a reply down to its own words. The first blank line precedes the sign-off and the
        // second one ends it, so the search resumes 2 characters past the first. The oldest
        // message quotes nothing and is taken whole.
        const auto own = m == 0 ? text : text.substr(0, text.find("\n\n", text.find("\n\n") + 2));
        EXPECT_TRUE(own.ends_with(std::string("\n\n") + signOffs[m])) << text;
    }
}

TEST(SyntheticThreadContent, EveryReplyQuotesOnlyItsPredecessorsOwnText) {
    const auto inbox = contentInbox();
    auto summary = mustSeeSummary(5, {kAdaLind});
    summary.includesMe = true;
    // The holder is a sender here but the newest message is not theirs, so from oldest to newest
    // the senders are Ada, holder, Ada, holder, Ada.
    const auto thread = inbox.conversation(summary, 0, kHolder);
    ASSERT_EQ(thread.messages.size(), 5U);
    for (std::size_t m = 1; m < 5; ++m) {
        SCOPED_TRACE(m);
        const std::string& text = *thread.messages[m].text;
        EXPECT_EQ(thread.messages[m].isFromMe, m % 2 == 1) << "the newest is Ada's, then they alternate";
        // One attribution or header block per reply, never two.
        const auto blocks = [&](std::string_view marker) {
            std::size_t found = 0;
            for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) ++found;
            return found;
        };
        // The two markers are added up because the style decides which of them appears. Quoting a
        // predecessor together with its own quotation would bring in a second marker and make the
        // sum 2 or more.
        EXPECT_EQ(blocks(" wrote:") + blocks("-----Original Message-----"), 1U) << text;
        EXPECT_LT(thread.messages[m].minutesBeforeNewest, thread.messages[m - 1].minutesBeforeNewest);
        // The limits hold for each gap between neighbours, not for the distance to the newest:
        // four gaps can put the oldest message up to 4 * 908 = 3632 minutes back.
        EXPECT_GE(thread.messages[m - 1].minutesBeforeNewest - thread.messages[m].minutesBeforeNewest, 9);
        EXPECT_LE(thread.messages[m - 1].minutesBeforeNewest - thread.messages[m].minutesBeforeNewest, 908);
    }
}

TEST(SyntheticThreadContent, TenParticipantsGiveOneToAndAtMostEightCopies) {
    const auto inbox = contentInbox();
    std::vector<Participant> people;
    for (int j = 0; j < 10; ++j) people.push_back({"Person " + std::to_string(j), "p" + std::to_string(j) + "@example.com"});
    const auto thread = inbox.conversation(mustSeeSummary(1, people), 2, kHolder);
    const auto& message = thread.messages.at(0);
    EXPECT_EQ(message.from, people[0]);
    EXPECT_EQ(message.to, std::vector<Participant>{kHolder});
    // The end of the range is exclusive, so the copies are Person 1 to Person 8. Person 0 is the
    // sender, and Person 9 is dropped by the limit of eight.
    EXPECT_EQ(message.cc, std::vector<Participant>(people.begin() + 1, people.begin() + 9));
}

TEST(SyntheticThreadContent, MustSeeAttachmentSitsOnTheNewestMessageOnly) {
    const auto inbox = contentInbox();
    auto summary = mustSeeSummary(3, {kAdaLind, kBoEk});
    summary.hasAttachment = true;
    for (const int index : {0, 1, 2, 3, 4, 5, 6, 7}) {
        SCOPED_TRACE(index);
        const auto thread = inbox.conversation(summary, index, kHolder);
        EXPECT_TRUE(thread.messages[0].files.empty());
        EXPECT_TRUE(thread.messages[1].files.empty());
        ASSERT_EQ(thread.messages[2].files.size(), 1U);
        const auto& file = thread.messages[2].files[0];
        EXPECT_EQ(file.mimeType, "application/octet-stream");
        // The limits are inclusive and span 2,000,000 possible sizes.
        EXPECT_GE(file.size, 40'000);
        EXPECT_LE(file.size, 2'039'999);
        // A file without a content ID is an attachment proper; one with an ID is an inline picture
        // and would not count towards the summary's attachment flag.
        EXPECT_EQ(file.contentID, std::nullopt);
        const auto& names = SyntheticConversationTexts::attachmentNames;
        EXPECT_NE(std::find(names.begin(), names.end(), file.name), names.end()) << file.name;
    }
}

TEST(SyntheticThreadContent, AutomatedMailIsOneGeneratedPageWithItsFile) {
    const auto inbox = contentInbox();
    const struct {
        StackKind stack;
        const char* file;
        bool unsubscribe;
        const char* footer;
    } cases[] = {
        {StackKind::fyi, "Statement.pdf", false, "This is a service message from "},
        {StackKind::low, "Programme.pdf", true, "You receive this because you signed up at "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.stack));
        // The index depends on the generated profiles, and the third argument picks a mail that
        // carries a file.
        const int index = indexOfStack(inbox, c.stack, true);
        const auto profile = inbox.profile(index);
        // The expected sender, subject and snippet come from the generated summary, so the mail
        // must agree with the row that announces it.
        const auto summary = inbox.generatedSummary(index, profile);
        const auto thread = inbox.thread(index);
        ASSERT_EQ(thread.messages.size(), 1U);
        const auto& mail = thread.messages[0];
        EXPECT_EQ(thread.subject, summary.subject);
        EXPECT_EQ(mail.from, summary.participants.at(0));
        EXPECT_EQ(mail.to, std::vector<Participant>{SyntheticInbox::holder(profile)});
        // The text repeats the subject above the snippet, while the preview holds the snippet
        // alone. A summary made from this message uses the preview and so leaves the subject line
        // out.
        EXPECT_EQ(mail.text, summary.subject + "\n\n" + summary.snippet);
        EXPECT_EQ(mail.preview, summary.snippet);
        EXPECT_EQ(mail.hasListUnsubscribe, c.unsubscribe);
        // Fatal, since the next check dereferences the optional page.
        ASSERT_TRUE(mail.html);
        EXPECT_NE(mail.html->find(c.footer), std::string::npos);
        ASSERT_EQ(mail.files.size(), 1U);
        EXPECT_EQ(mail.files[0].name, c.file);
        EXPECT_EQ(mail.files[0].mimeType, "application/pdf");
        EXPECT_GE(mail.files[0].size, 60'000);
        EXPECT_LE(mail.files[0].size, 459'999);

        // The same stack without an attachment in its profile must give a mail with no files.
        const int plain = indexOfStack(inbox, c.stack, false);
        EXPECT_TRUE(inbox.thread(plain).messages.at(0).files.empty());
    }
}

TEST(SyntheticThreadContent, GeneratedThreadFollowsItsSummaryAndBodyStateOverride) {
    auto inbox = contentInbox();
    const int index = indexOfStack(inbox, StackKind::mustSee, false);
    const auto summary = inbox.summary(index);
    const auto thread = inbox.thread(index);
    EXPECT_EQ(static_cast<std::int64_t>(thread.messages.size()), summary.messageCount);
    EXPECT_EQ(thread.messages.back().isFromMe, summary.isLastFromMe);
    // Only the beginning is compared, because a sign-off or a quotation may follow the snippet.
    EXPECT_TRUE(thread.messages.back().text->starts_with(summary.snippet));
    for (const auto& message : thread.messages) EXPECT_EQ(message.bodyState, MessageBodyState::loaded);

    SyntheticInbox::Override failing;
    failing.bodyState = MessageBodyState::failed;
    failing.messageCount = 3;
    // Overrides are keyed by thread index and take effect at the next call of thread, so the
    // content fetched above keeps its old state.
    inbox.overrides[index] = failing;
    const auto overridden = inbox.thread(index);
    ASSERT_EQ(overridden.messages.size(), 3U);
    // The overriding body state applies to each message of the thread, not just to the newest.
    for (const auto& message : overridden.messages) EXPECT_EQ(message.bodyState, MessageBodyState::failed);
}

}  // namespace
}  // namespace velmo
