/*
 * Checks the scripted threads from the outside: subjects, counts, ages, recipients, quotes, flags
 * and files, then the cache and the mailbox that shows them. The tests call either a script
 * directly or make() with a kind, using one fixed holder and one fixed newest time, so results do
 * not depend on the clock. Many expected numbers are sums or counts taken from the scripts and
 * must change together with them. The cache is shared across the process, so its test compares
 * sizes before and after.
 */
#include "ui/practice/synthetic_showcase.hpp"

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/practice/detail/span_of_seconds.hpp"
#include "ui/practice/synthetic_inbox.hpp"
#include "ui/practice/synthetic_newsletter.hpp"

namespace velmo {
namespace {

namespace Showcase = SyntheticShowcase;
using ShowcaseKind = SyntheticThreadKind;
using std::chrono::seconds;

// Uses the inbox's holder name with an address of its own. Messages are compared with this exact
// pair, so name and address both count.
const Participant kMe{std::string(SyntheticInbox::holderName), "noor.halvorsen@example.com"};
// A fixed instant, from which the expected times below are counted backwards.
const Showcase::Date kNewest = std::chrono::sys_days{std::chrono::year{2026} / 12 / 17} + std::chrono::hours(9);

// Counts from 1 like the helper in the scripts, so position 7 here is the person the keys thread
// takes as its colleague.
const Participant& samplePerson(std::size_t position) { return Showcase::people()[position - 1]; }

// Runs make() once for each row, which ties a kind to its script. A new kind needs a row here to
// be covered.
TEST(SyntheticShowcase, EveryKindHasItsSubjectAndMessageCount) {
    struct Case {
        ShowcaseKind kind;
        std::string subject;
        std::size_t messages;
    };
    const Case cases[] = {
        {ShowcaseKind::conversation, "Dinner on Friday?", 5},
        {ShowcaseKind::longThread, "Planning workshop in Lisbon", 40},
        {ShowcaseKind::newsletter, "Four stories for a slow morning", 1},
        {ShowcaseKind::mixed, "Thanks, your order is confirmed", 4},
        {ShowcaseKind::germanReplies, "Mietvertrag Atelier, Entwurf", 4},
        {ShowcaseKind::englishReplies, "Feedback on the proposal", 5},
        {ShowcaseKind::attachments, "Signed copy attached", 1},
        {ShowcaseKind::invitation, "Invitation: Quarterly planning", 1},
        {ShowcaseKind::inlineImages, "Mid-season sale: 30% off everything", 1},
        {ShowcaseKind::ownDarkScheme, "Your weekly summary", 1},
        {ShowcaseKind::partial, "Keys for the new office", 3},
        {ShowcaseKind::loadingBody, "Notes from today's call", 3},
        {ShowcaseKind::failedBody, "Budget for the first quarter", 3},
        {ShowcaseKind::longText, std::string(SyntheticInbox::longSubject), 1},
        {ShowcaseKind::largeThread, "Annual report, all comments in one place", 312},
        {ShowcaseKind::guideSpaces, "Spaces keep work and private mail apart", 1},
        {ShowcaseKind::guideArchive, "Archive, and take it back", 1},
        {ShowcaseKind::guideReply, "Answer right here", 1},
    };
    for (const auto& c : cases) {
        // Adds the kind to a failure message, since the checks below are the same for each row.
        SCOPED_TRACE(rawValue(c.kind));
        const SyntheticThread thread = Showcase::make(c.kind, kMe, kNewest);
        EXPECT_EQ(thread.subject, c.subject);
        // An assertion, because back() and front() on an empty list would be undefined. It ends
        // the whole test, so later rows are not checked once a count is wrong.
        ASSERT_EQ(thread.messages.size(), c.messages);
        EXPECT_EQ(thread.messages.back().minutesBeforeNewest, 0);
        // Newsletters keep their own flags: the digest and invitation unread, the others read.
        const bool newsletterUnread = c.kind == ShowcaseKind::newsletter || c.kind == ShowcaseKind::invitation;
        // These four kinds are a newsletter page alone, addressed to the holder. The mixed kind
        // also opens with such a page but is left out, because orderThread gives it a second
        // recipient.
        if (c.kind == ShowcaseKind::inlineImages || c.kind == ShowcaseKind::ownDarkScheme || newsletterUnread) {
            EXPECT_EQ(thread.messages.front().isUnread, newsletterUnread);
            EXPECT_EQ(thread.messages.front().to, std::vector<Participant>{kMe});
        }
    }
    EXPECT_EQ(SyntheticInbox::longSubject.size(), 206U);
}

// The expected spans are the sums of the gaps after the first turn, for example 38 + 1574 + 4 + 47
// = 1663 for the dinner. They are whole numbers, so comparing doubles for equality is exact.
TEST(SyntheticShowcase, ThreadsFromTurnsSpanFromTheirFirstMessageToTheNewest) {
    const std::pair<ShowcaseKind, double> spans[] = {
        {ShowcaseKind::conversation, 1663}, {ShowcaseKind::longThread, 7597}, {ShowcaseKind::mixed, 3190},      {ShowcaseKind::germanReplies, 1185},
        {ShowcaseKind::englishReplies, 374}, {ShowcaseKind::partial, 265},     {ShowcaseKind::largeThread, 31288},
    };
    for (const auto& [kind, span] : spans) {
        SCOPED_TRACE(rawValue(kind));
        const SyntheticThread thread = Showcase::make(kind, kMe, kNewest);
        EXPECT_EQ(thread.messages.front().minutesBeforeNewest, span);
        EXPECT_EQ(thread.messages.back().minutesBeforeNewest, 0);
        // Read from back to front the ages must not fall, which means that messages are stored
        // oldest first. Two messages with the same age would still pass.
        EXPECT_TRUE(std::is_sorted(thread.messages.rbegin(), thread.messages.rend(),
                                   [](const auto& a, const auto& b) { return a.minutesBeforeNewest < b.minutesBeforeNewest; }));
        // The thread keeps the bare subject. The prefix belongs to the list row, as the mailbox
        // test below shows.
        EXPECT_FALSE(thread.subject.starts_with("Re: "));
    }
}

// The first turn has nothing before it, so its gap is ignored. Even 9'999 leaves the first message
// 30 minutes old, which is the second turn's gap alone.
TEST(SyntheticShowcase, AFirstTurnsOwnGapChangesNothing) {
    const Participant& ada = samplePerson(1);
    std::vector<Showcase::Turn> turns = {{ada, "Lunch?", 0}, {std::nullopt, "Yes.", 30}};
    const auto plain = Showcase::thread("Lunch", kMe, kNewest, turns);
    turns[0].minutesAfterPrevious = 9'999;
    EXPECT_EQ(Showcase::thread("Lunch", kMe, kNewest, turns), plain);
    EXPECT_EQ(plain.messages.front().minutesBeforeNewest, 30);
}

// Each reply quotes the previous message's own words alone, under the plain subject for the
// second message and "Re: " from the third on, with that message's whole recipient list and time.
TEST(SyntheticShowcase, RepliesQuoteOnlyThePreviousOwnWords) {
    const Participant& ada = samplePerson(1);
    const Participant& bo = samplePerson(2);
    // The first two turns carry signatures so that the test can tell own words from what is added
    // to them. The styles differ as well, to show whose style a quote takes.
    const std::vector<Showcase::Turn> turns = {
        {ada, "First words", 0, SyntheticQuoteStyle::gmail, "Signature A"},
        {std::nullopt, "Second words", 20, SyntheticQuoteStyle::outlook, "Signature H"},
        {bo, "Third words", 10, SyntheticQuoteStyle::outlook},
    };
    const auto thread = Showcase::thread("Plans", kMe, kNewest, turns);
    ASSERT_EQ(thread.messages.size(), 3U);
    EXPECT_EQ(thread.subject, "Plans");
    EXPECT_EQ(thread.messages[0].text, "First words\n\nSignature A");

    const SyntheticQuoteStyle outlook = SyntheticQuoteStyle::outlook;
    // The first message is 20 + 10 = 30 minutes old. Its recipients already include the person who
    // first writes in the third turn, because the list is drawn from all turns and not just from
    // earlier ones.
    const SyntheticQuoteStyle::Quoted first{ada, {bo, kMe}, kNewest - seconds(30 * 60), "Plans", "First words"};
    // The quote takes the style of the message that replies, Outlook, although the quoted one was
    // written in Gmail.
    EXPECT_EQ(thread.messages[1].text, outlook.reply("Second words", first, "Signature H"));
    // The holder's message is 10 minutes old and was itself a reply, so its subject is quoted with
    // the prefix. Its signature is left out.
    const SyntheticQuoteStyle::Quoted second{kMe, {ada, bo}, kNewest - seconds(10 * 60), "Re: Plans", "Second words"};
    EXPECT_EQ(thread.messages[2].text, outlook.reply("Third words", second));
    EXPECT_EQ(thread.messages[2].text->find("Signature H"), std::string::npos);
    // Quotes do not nest: the third message reaches back one message and no further.
    EXPECT_EQ(thread.messages[2].text->find("First words"), std::string::npos);
}

TEST(SyntheticShowcase, RecipientsAreEveryoneButTheSenderWithTheHolderLast) {
    // Two people: every message goes to the other one alone.
    const auto keys = Showcase::keysThread("Keys", kMe, kNewest);
    // The other person in the keys thread, who must be the recipient when the holder writes and
    // the sender otherwise.
    const Participant& greta = samplePerson(7);
    for (const auto& message : keys.messages) {
        EXPECT_EQ(message.to, std::vector<Participant>{message.isFromMe ? greta : kMe});
        EXPECT_TRUE(message.cc.empty());
    }
    // Others in order of first appearance, then the holder.
    const auto workshop = Showcase::workshopThread(kMe, kNewest);
    const auto& p3 = samplePerson(3);
    const auto& p4 = samplePerson(4);
    const auto& p5 = samplePerson(5);
    const auto& p6 = samplePerson(6);
    const auto& fromP3 = workshop.messages[0];
    // The first of the others goes to To and the rest to Cc. People 3, 4, 5 and 6 speak in that
    // order, so a mail from 3 goes to 4, with 5, 6 and then the holder in Cc, although the holder
    // writes before 5 does.
    EXPECT_EQ(fromP3.to, std::vector<Participant>{p4});
    EXPECT_EQ(fromP3.cc, (std::vector<Participant>{p5, p6, kMe}));
    const auto& fromMe = workshop.messages[2];
    EXPECT_TRUE(fromMe.isFromMe);
    EXPECT_EQ(fromMe.from, kMe);
    EXPECT_EQ(fromMe.to, std::vector<Participant>{p3});
    EXPECT_EQ(fromMe.cc, (std::vector<Participant>{p4, p5, p6}));

    // Nobody else: the holder's message has no recipient at all.
    const auto alone = Showcase::thread("Note to self", kMe, kNewest, {{std::nullopt, "Milk."}});
    // Without another person both lists stay empty; the holder is not put in as their own
    // recipient.
    EXPECT_TRUE(alone.messages[0].to.empty());
    EXPECT_TRUE(alone.messages[0].cc.empty());
}

TEST(SyntheticShowcase, OnlyOtherPeoplesMessagesArriveUnread) {
    // Both turns ask to be unread, so the difference in the result comes from the sender alone.
    const auto thread = Showcase::thread("Unread", kMe, kNewest,
                                         {{samplePerson(1), "Hi", 0, SyntheticQuoteStyle::gmail, std::nullopt, true},
                                          {std::nullopt, "Hello", 5, SyntheticQuoteStyle::gmail, std::nullopt, true}});
    EXPECT_TRUE(thread.messages[0].isUnread);
    EXPECT_FALSE(thread.messages[1].isUnread);

    const auto workshop = Showcase::workshopThread(kMe, kNewest);
    for (std::size_t i = 0; i < workshop.messages.size(); ++i) EXPECT_EQ(workshop.messages[i].isUnread, i >= 37) << i;
}

TEST(SyntheticShowcase, TheLargeThreadNamesFortyEightOthersAndOnlyItsLastIsUnread) {
    const auto thread = Showcase::annualReportThread(kMe, kNewest);
    ASSERT_EQ(thread.messages.size(), 312U);
    // Pairs of name and address count participants, while the second set counts names. Their sizes
    // differ because one name stands for two addresses.
    std::set<std::pair<std::string, std::string>> others;
    std::set<std::string> names;
    for (std::size_t i = 0; i < thread.messages.size(); ++i) {
        const auto& message = thread.messages[i];
        ASSERT_EQ(message.to.size(), 1U) << i;
        // There are 49 participants with the holder. Without the sender 48 remain, one in To and
        // 47 in Cc.
        ASSERT_EQ(message.cc.size(), 47U) << i;
        // The script flags indexes 310 and 311, but the first of them is the holder's.
        EXPECT_EQ(message.isUnread, i == 311) << i;
        EXPECT_EQ(message.isFromMe, i % 9 == 4) << i;
        if (!message.isFromMe) {
            others.insert({message.from.name, message.from.email});
            names.insert(message.from.name);
        }
    }
    EXPECT_EQ(others.size(), 48U);
    EXPECT_EQ(names.size(), 24U);
    EXPECT_TRUE(thread.messages[310].isFromMe);  // its unread flag is dropped
}

TEST(SyntheticShowcase, TheOrderThreadOpensWithTheReceiptPageAndQuotesItsPlainText) {
    const auto thread = Showcase::orderThread(kMe, kNewest);
    // Built with the same arguments that orderThread passes, where 3190 is 1928 + 74 + 1188, so
    // the two pages can be compared directly.
    const auto receipt = SyntheticNewsletters::message(SyntheticNewsletter::receipt, kMe, 3190, false);
    const auto& first = thread.messages[0];
    EXPECT_EQ(first.html, receipt.html);
    EXPECT_EQ(first.from, SyntheticNewsletters::sender(SyntheticNewsletter::receipt));
    EXPECT_FALSE(first.isUnread);
    EXPECT_EQ(first.minutesBeforeNewest, 3190);
    // The holder comes first here, unlike in threads built from turns, because the script sets
    // this list by hand.
    EXPECT_EQ(first.to, (std::vector<Participant>{kMe, samplePerson(4)}));
    // Finding the preview behind a quote mark shows that the reply was built from the plain words,
    // before the page took their place.
    EXPECT_NE(thread.messages[1].text->find("> " + std::string(SyntheticNewsletters::preview(SyntheticNewsletter::receipt))),
              std::string::npos);
}

TEST(SyntheticShowcase, TheProposalHasAnInterleavedAnswerAndAnHTMLReply) {
    const auto thread = Showcase::proposalThread(kMe, kNewest);
    const auto& interleaved = *thread.messages[3].text;
    EXPECT_TRUE(interleaved.starts_with("> "));
    // An answer between quoted lines has no attribution line, so this text must not come from a
    // quote style.
    EXPECT_EQ(interleaved.find("wrote:"), std::string::npos);
    EXPECT_NE(interleaved.find("\n\n> Agreed on travel.\n\n"), std::string::npos);
    EXPECT_NE(interleaved.find(kMe.shortName()), std::string::npos);

    const auto& htmlReply = thread.messages[1];
    // Both parts are dereferenced below, so a missing one has to stop the test here.
    ASSERT_TRUE(htmlReply.html && htmlReply.text);
    const auto& hugo = samplePerson(8);
    EXPECT_TRUE(htmlReply.html->starts_with("<div dir=\"ltr\">"));
    // The script escapes name and address, while the expected string uses them as they are. The
    // match therefore relies on a sample person without characters that HTML escapes.
    EXPECT_NE(htmlReply.html->find("On 14 Nov 2026, at 10:41, " + hugo.name + " &lt;" + hugo.email + "&gt; wrote:"),
              std::string::npos);
    // The reviewer's signature stays out of every quote.
    EXPECT_NE(thread.messages[0].text->find("-- \n" + hugo.name), std::string::npos);
    // The second message is the one that answers the reviewer's signed mail, so a signature
    // leaking into a quote would show up here.
    EXPECT_EQ(thread.messages[1].text->find("-- \n" + hugo.name), std::string::npos);
}

TEST(SyntheticShowcase, BodyStateKindsChangeTheKeysThread) {
    using State = MessageBodyState;
    // The three kinds share one script and differ in their body states: the partial kind has none
    // on any message, the other two change the newest message and leave the earlier ones loaded.
    const std::pair<ShowcaseKind, std::vector<State>> cases[] = {
        {ShowcaseKind::partial, {State::none, State::none, State::none}},
        {ShowcaseKind::loadingBody, {State::loaded, State::loaded, State::loading}},
        {ShowcaseKind::failedBody, {State::loaded, State::loaded, State::failed}},
    };
    for (const auto& [kind, states] : cases) {
        const auto thread = Showcase::make(kind, kMe, kNewest);
        std::vector<State> got;
        for (const auto& message : thread.messages) got.push_back(message.bodyState);
        EXPECT_EQ(got, states) << rawValue(kind);
    }
}

TEST(SyntheticShowcase, SingleMessageScriptsCarryTheirFilesAndRecipients) {
    const auto signedCopy = Showcase::signedCopyThread(kMe);
    const auto& files = signedCopy.messages[0].files;
    ASSERT_EQ(files.size(), 5U);
    EXPECT_TRUE(std::none_of(files.begin(), files.end(), [](const auto& f) { return f.contentID.has_value(); }));
    EXPECT_EQ(files[1], (SyntheticThread::File{"Floor plan.png", "image/png", 1240000, std::nullopt}));
    EXPECT_EQ(files[4].mimeType, "text/html");

    // Copies the message out, because the thread it belongs to is a temporary that ends with this
    // statement.
    const auto agenda = Showcase::agendaThread(kMe).messages[0];
    const auto& people = Showcase::people();
    // The holder is first because singleMessage() puts them there before the script adds five
    // people to To and three to Cc.
    EXPECT_EQ(agenda.to, (std::vector<Participant>{kMe, people[0], people[1], people[2], people[3], people[4]}));
    EXPECT_EQ(agenda.cc, (std::vector<Participant>{people[5], people[6], people[7]}));
    // These lengths count bytes. They pin the extreme texts, so that a shortened one does not
    // quietly stop testing the layout.
    EXPECT_EQ(agenda.from.name.size(), 87U);
    EXPECT_EQ(agenda.from.email.size(), 91U);
    EXPECT_TRUE(agenda.isUnread);
    ASSERT_EQ(agenda.files.size(), 1U);
    EXPECT_EQ(agenda.files[0].name.size(), 101U);
}

TEST(SyntheticShowcase, GuideMailsSpliceInTheShortcutTablesKeyLabels) {
    // The text is copied out of a temporary thread. The searches include the words around a label,
    // so they also catch a missing space or full stop.
    const auto archive = *Showcase::guideThread(ShowcaseKind::guideArchive, kMe).messages[0].text;
    EXPECT_NE(archive.find("or press A.\n\n"), std::string::npos);
    EXPECT_NE(archive.find("or press Ctrl+Z, and the thread"), std::string::npos);
    EXPECT_NE(archive.find("for now: S puts it away"), std::string::npos);
    EXPECT_TRUE(archive.ends_with("comes back on top.\n\nVelmo"));
    const auto spaces = *Showcase::guideThread(ShowcaseKind::guideSpaces, kMe).messages[0].text;
    EXPECT_NE(spaces.find("or press Ctrl+1 for the first one."), std::string::npos);

    const auto reply = Showcase::guideThread(ShowcaseKind::guideReply, kMe);
    const auto& message = reply.messages[0];
    EXPECT_EQ(message.from.name, "Velmo");
    EXPECT_TRUE(message.isUnread);
    EXPECT_EQ(message.to, std::vector<Participant>{kMe});
    EXPECT_NE(message.text->find("or press R. No new window"), std::string::npos);
    EXPECT_NE(message.text->find("or Ctrl+Enter. For ten seconds"), std::string::npos);
    // Where writing help sends the text, as this build really does it.
    EXPECT_NE(message.text->find("your draft and the thread you answer go to that provider."), std::string::npos);
    EXPECT_NE(message.text->find("Until you ask, nothing you write leaves this computer"), std::string::npos);
    // The text names a provider that receives the draft, so a phrase saying that it goes to no
    // service must not appear beside it.
    EXPECT_EQ(message.text->find("to no service"), std::string::npos);
}

TEST(SyntheticShowcase, GuideMailsFollowTheBindingAndLeaveAnUnboundLabelEmpty) {
    // Changes one action and passes the others on, which shows that the guide asks the given
    // function and not the default table.
    const Showcase::KeyLabel rebound = [](const ShortcutAction& action) {
        return action == ShortcutAction::reply ? std::string("Ctrl+Shift+R") : Showcase::shortcutLabel(action);
    };
    const auto text = *Showcase::guideThread(ShowcaseKind::guideReply, kMe, rebound).messages[0].text;
    EXPECT_NE(text.find("or press Ctrl+Shift+R. No new window"), std::string::npos);

    const Showcase::KeyLabel unbound = [](const ShortcutAction&) { return std::string(); };
    const auto bare = *Showcase::guideThread(ShowcaseKind::guideArchive, kMe, unbound).messages[0].text;
    EXPECT_NE(bare.find("or press .\n\nFor ten seconds"), std::string::npos);
    // Two spaces remain where the label would stand, since both belong to the fixed text around
    // it.
    EXPECT_NE(bare.find("for now:  puts it away"), std::string::npos);
}

TEST(SyntheticShowcase, PersonFindsASamplePersonOrMakesOneAlike) {
    EXPECT_EQ(Showcase::person(samplePerson(5).name), samplePerson(5));
    // An unknown name gets an address made from it: lower case, with dots in place of the spaces,
    // on the sample domain.
    EXPECT_EQ(Showcase::person("Zora van Dijk"), (Participant{"Zora van Dijk", "zora.van.dijk@example.com"}));
}

TEST(SyntheticShowcase, TheCacheBuildsOneKeyOnceAndANewInstantAnew) {
    // Other tests may have filled the shared cache, so sizes are compared with this one. The
    // offsets of seven and eight seconds give instants that the rest of the tests do not use; an
    // entry already stored would upset the counts.
    const auto before = Showcase::cache().size();
    const auto once = Showcase::thread(ShowcaseKind::conversation, kMe, kNewest + seconds(7));
    const auto again = Showcase::thread(ShowcaseKind::conversation, kMe, kNewest + seconds(7));
    EXPECT_EQ(once.get(), again.get());  // the stored thread, not a second build
    EXPECT_EQ(*once, Showcase::make(ShowcaseKind::conversation, kMe, kNewest + seconds(7)));
    EXPECT_EQ(Showcase::cache().size(), before + 1);

    const auto later = Showcase::thread(ShowcaseKind::conversation, kMe, kNewest + seconds(8));
    EXPECT_NE(later.get(), once.get());
    // The same name with another address is another holder. Together with the later instant this
    // makes three new entries in all.
    const auto otherHolder = Showcase::thread(ShowcaseKind::conversation, {kMe.name, "noor@lindenstudio.example.com"},
                                              kNewest + seconds(7));
    EXPECT_NE(otherHolder.get(), once.get());
    EXPECT_EQ(Showcase::cache().size(), before + 3);

    // A cache of its own with a counting builder shows directly how often a thread is built, apart
    // from what the shared one holds.
    Showcase::Cache cache;
    int builds = 0;
    const auto build = [&] {
        ++builds;
        return SyntheticThread{"Built", {}};
    };
    const Showcase::CacheKey key{ShowcaseKind::partial, kMe, kNewest};
    (void)cache.thread(key, build);
    (void)cache.thread(key, build);
    EXPECT_EQ(builds, 1);
    (void)cache.thread({ShowcaseKind::partial, kMe, kNewest + std::chrono::nanoseconds(1)}, build);
    // One nanosecond is enough for a new key, so the instant is compared at full precision.
    EXPECT_EQ(builds, 2);
}

// A thread index with a kind override reads as the showcase thread everywhere: content, row and
// detail, whatever body-state override it also carries.
TEST(SyntheticShowcase, TheMailboxShowsAKindOverrideAsItsShowcaseThread) {
    SyntheticInbox inbox;
    inbox.count = 10;
    inbox.gap = 1'860;
    inbox.now = kNewest;
    // Sets a failed body state next to the kind, to show further down that the kind wins.
    inbox.overrides[3] = {.kind = ShowcaseKind::conversation, .bodyState = MessageBodyState::failed};
    // The holder depends on the thread's profile, so it is looked up for this index; the fixed
    // holder above could differ and make the comparison fail.
    const Participant me = SyntheticInbox::holder(inbox.profile(3));

    const auto content = inbox.thread(3);
    EXPECT_EQ(content, Showcase::make(ShowcaseKind::conversation, me, inbox.date(3)));

    const auto row = inbox.summary(3);
    EXPECT_EQ(row.subject, "Re: Dinner on Friday?");
    EXPECT_EQ(row.messageCount, 5);
    // Senders are listed from the newest back, without repeats and without the holder, whose part
    // in the thread is reported by the flag below.
    EXPECT_EQ(row.participants, (std::vector<Participant>{samplePerson(2), samplePerson(1)}));
    EXPECT_TRUE(row.includesMe);
    EXPECT_FALSE(row.isLastFromMe);
    EXPECT_TRUE(row.isUnread);
    EXPECT_TRUE(row.snippet.starts_with("Thanks for organising!"));
    EXPECT_EQ(row.lastDate, inbox.date(3));

    const auto detail = inbox.detail({"account-1", "thread-3"});
    // The lookup may give nothing, so this must hold before the result is dereferenced.
    ASSERT_TRUE(detail);
    ASSERT_EQ(detail->messages.size(), 5U);
    // The script counts in minutes and the mailbox in dates: 1663 minutes before the newest
    // message, turned into seconds.
    EXPECT_EQ(detail->messages.front().date, inbox.date(3) - seconds(1663 * 60));
    // The newest message is loaded although the override asks for a failed body, because a
    // showcase thread brings its own states.
    EXPECT_EQ(detail->messages.back().bodyState, MessageBodyState::loaded);
    EXPECT_EQ(detail->bodies.size(), 5U);
}

}  // namespace
}  // namespace velmo
