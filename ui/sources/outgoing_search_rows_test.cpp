/*
 * Checks the row builders on hand-made drafts and statuses with a fixed current time. The helpers
 * draftRows and scheduledRows run a query text through outgoingSearchRows for one scope, and the
 * tests compare the ids, dates, order and subjects that come back. Two makers supply valid
 * defaults in acc-1, a draft to Ann Lee and a send to Bo Chen, which the tests then change field
 * by field. The last test wraps rows in a snapshot.
 */
#include "ui/sources/outgoing_search_rows.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "ui/search/resolved_search.hpp"
#include "ui/search/search_summary.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using Time = std::chrono::system_clock::time_point;

// Passed as `now` in place of the system clock, so expected dates can be compared exactly.
const Time kOutgoingNow = Time(1'800'000'000s);

ComposeDraft outgoingDraft(std::string id, std::string subject, std::string body = "") {
    ComposeDraft draft;
    draft.id = std::move(id);
    draft.accountID = "acc-1";
    draft.subject = std::move(subject);
    draft.body = std::move(body);
    draft.to = {Participant{"Ann Lee", "ann@example.org"}};
    return draft;
}

ComposeSendStatus scheduledSend(std::string id, Time at, std::string subject = "Plan") {
    ComposeSendStatus status;
    status.id = std::move(id);
    // Reads `status.id`, since `id` has been moved from. The send "q1" names the draft "d-q1", so
    // it hides none of a test's drafts until the test sets `draftID`.
    status.draftID = "d-" + status.id;
    status.accountID = "acc-1";
    status.subject = std::move(subject);
    // A row needs both the scheduled phase and a chosen time. Setting both here lets a test take
    // one away and see the send dropped for that reason alone.
    status.phase = ComposeSendPhase::scheduled(at);
    status.scheduledFor = at;
    status.recipients = {Participant{"Bo Chen", "bo@example.org"}};
    return status;
}

// Reduces rows to their subjects, in order, for the tests that ask which rows come back and not
// what they hold.
std::vector<std::string> subjects(const std::vector<ThreadSummary>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(row.subject);
    return out;
}

std::vector<ThreadSummary> draftRows(std::string_view text, const std::vector<ComposeDraft>& drafts,
                                     const std::vector<ComposeSendStatus>& statuses = {},
                                     std::optional<std::string> account = std::nullopt) {
    return outgoingSearchRows(SearchScope::drafts(), SearchQuery(text), account, drafts, statuses, kOutgoingNow);
}

// Passes no drafts, since scheduled rows are built from the statuses alone.
std::vector<ThreadSummary> scheduledRows(std::string_view text, const std::vector<ComposeSendStatus>& statuses,
                                         std::optional<std::string> account = std::nullopt) {
    return outgoingSearchRows(SearchScope::scheduled(), SearchQuery(text), account, {}, statuses, kOutgoingNow);
}

TEST(OutgoingSearchRows, ADraftRowStandsForItsThreadOrForItself) {
    // The body mixes the awkward cases: CR LF pairs with an empty line between them, a U+2028
    // break, and a signature after "-- ". The expected preview has single spaces for the breaks
    // and no signature.
    ComposeDraft fresh = outgoingDraft("n1", "Budget", "Hello\r\n\r\nthere\u2028friend\n-- \nRobin");
    fresh.to.clear();
    ComposeDraft reply = outgoingDraft("r1", "Re: Budget", "Yes");
    reply.thread = ThreadID{"acc-1", "t-9"};
    // A person without a name must reach the row with the name still empty; "No recipient" is for
    // a list with nobody in it.
    reply.cc = {Participant{"", "cc@example.org"}};
    reply.attachments = {ComposeAttachment{"a1", "plan.pdf", 10}};
    const auto rows = draftRows("", {fresh, reply});
    ASSERT_EQ(rows.size(), 2u);

    EXPECT_EQ(rows[0].id, (ThreadID{"acc-1", "draft-n1"}));
    // The last field holds the draft's own id because the row's thread id was made up. The reply
    // below has a real thread, so its field is empty.
    EXPECT_EQ(rows[0].match, (SearchMatch{ThreadLocation::drafts, std::nullopt, false, "n1"}));
    EXPECT_EQ(rows[0].participants, (std::vector<Participant>{{"No recipient", ""}}));
    EXPECT_EQ(rows[0].snippet, "Hello there friend");
    EXPECT_FALSE(rows[0].hasAttachment);

    EXPECT_EQ(rows[1].id, (ThreadID{"acc-1", "t-9"}));
    EXPECT_EQ(rows[1].match, (SearchMatch{ThreadLocation::drafts, std::nullopt, false, std::nullopt}));
    EXPECT_EQ(rows[1].participants,
              (std::vector<Participant>{{"Ann Lee", "ann@example.org"}, {"", "cc@example.org"}}));
    EXPECT_TRUE(rows[1].hasAttachment);
    for (const auto& row : rows) {
        EXPECT_EQ(row.messageCount, 1);
        EXPECT_FALSE(row.isUnread);
        EXPECT_EQ(row.stack, StackKind::mustSee);
        EXPECT_TRUE(row.spaceIDs.empty());
    }
}

TEST(OutgoingSearchRows, DraftsAreDatedByTheirPlaceInTheWholeList) {
    const std::vector<ComposeDraft> drafts = {outgoingDraft("1", "Lunch"), outgoingDraft("2", "Budget"),
                                              outgoingDraft("3", "Budget notes")};
    const auto all = draftRows("", drafts);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].lastDate, kOutgoingNow);
    EXPECT_EQ(all[1].lastDate, kOutgoingNow - 1s);
    EXPECT_EQ(all[2].lastDate, kOutgoingNow - 2s);
    // The first is filtered out; the others keep their dates.
    const auto budget = draftRows("budget", drafts);
    ASSERT_EQ(budget.size(), 2u);
    // "Budget" is first among the rows but second among the drafts, so its date is one second
    // before now.
    EXPECT_EQ(budget[0].lastDate, kOutgoingNow - 1s);
    EXPECT_EQ(budget[1].lastDate, kOutgoingNow - 2s);
}

// Runs one shared set of drafts through each filter and expects the remaining subjects in list
// order. "Leaving" and "Stuck" are each named by a send, so they appear in none of the cases.
TEST(OutgoingSearchRows, FiltersDraftsByEachRule) {
    ComposeDraft withFile = outgoingDraft("f", "Photos", "from the trip");
    withFile.attachments = {ComposeAttachment{"a", "p.jpg", 3}};
    ComposeDraft toBo = outgoingDraft("b", "Notes");
    toBo.to = {Participant{"Bo Chen", "bo@example.org"}};
    ComposeDraft other = outgoingDraft("o", "Elsewhere");
    other.accountID = "acc-2";
    ComposeDraft sending = outgoingDraft("s", "Leaving");
    ComposeDraft failed = outgoingDraft("x", "Stuck");
    // The maker's draft ids are replaced so that these sends name real drafts. One is sending and
    // one has failed, to show that both phases hide the draft.
    ComposeSendStatus inFlight = scheduledSend("q1", kOutgoingNow);
    inFlight.draftID = "s";
    inFlight.phase = ComposeSendPhase::sending();
    ComposeSendStatus refused = scheduledSend("q2", kOutgoingNow);
    refused.draftID = "x";
    refused.phase = ComposeSendPhase::failed(SendFailureReason::refused);
    const std::vector<ComposeDraft> drafts = {withFile, toBo, other, sending, failed};
    const std::vector<ComposeSendStatus> statuses = {inFlight, refused};

    // The word "ann" finds "Photos" and "Elsewhere" because both keep the default recipient, while
    // "Notes" goes to Bo Chen. "photos budget" finds nothing, as no draft here holds both words.
    const struct {
        const char* name;
        std::string_view text;
        std::optional<std::string> account;
        std::vector<std::string> expected;
    } cases[] = {
        {"a draft named by any send is left out", "", std::nullopt, {"Photos", "Notes", "Elsewhere"}},
        {"has:attachment keeps drafts with files", "has:attachment", std::nullopt, {"Photos"}},
        {"from: is matched against the recipients", "from:bo@example", std::nullopt, {"Notes"}},
        {"to: letter case aside", "to:BO CHEN", std::nullopt, {"Notes"}},
        {"a word of the own text", "trip", std::nullopt, {"Photos"}},
        {"a word of a recipient", "ann", std::nullopt, {"Photos", "Elsewhere"}},
        {"every word must match", "photos budget", std::nullopt, {}},
        {"an account filter", "", "acc-2", {"Elsewhere"}},
        {"is:unread gives nothing", "is:unread", std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(subjects(draftRows(c.text, drafts, statuses, c.account)), c.expected);
    }
}

// Mixes sends that should be listed with ones that fail a single condition each. The later send
// comes first in the input, so the expected order proves the sort.
TEST(OutgoingSearchRows, ScheduledSendsComeEarliestFirstAndOnlyWhileScheduled) {
    const Time ten = kOutgoingNow + 10h;
    const Time nine = kOutgoingNow + 9h;
    ComposeSendStatus late = scheduledSend("late", ten, "Ten");
    late.thread = ThreadID{"acc-1", "t-1"};
    ComposeSendStatus early = scheduledSend("early", nine, "Nine");
    early.recipients.clear();
    ComposeSendStatus noTime = scheduledSend("now", nine, "Undo window");
    // The phase is still scheduled, so the missing time alone must keep this send out.
    noTime.scheduledFor.reset();
    ComposeSendStatus elsewhere = scheduledSend("else", nine, "Other account");
    elsewhere.accountID = "acc-2";
    std::vector<ComposeSendStatus> statuses = {late, early, noTime, elsewhere};
    for (const ComposeSendPhase& phase : {ComposeSendPhase::sending(), ComposeSendPhase::sent(),
                                          ComposeSendPhase::retrying(),
                                          ComposeSendPhase::failed(SendFailureReason::refused)}) {
        // `scheduledFor` stays set from the maker, so here it is the phase alone that keeps the
        // send out.
        ComposeSendStatus leaving = scheduledSend("p", nine, "Not waiting");
        leaving.phase = phase;
        statuses.push_back(leaving);
    }

    const auto rows = scheduledRows("", statuses, "acc-1");
    ASSERT_EQ(subjects(rows), (std::vector<std::string>{"Nine", "Ten"}));
    EXPECT_EQ(rows[0].id, (ThreadID{"acc-1", "scheduled-early"}));
    EXPECT_EQ(rows[0].match, (SearchMatch{ThreadLocation::scheduled, std::nullopt, false, "early"}));
    EXPECT_EQ(rows[0].participants, (std::vector<Participant>{{"No recipient", ""}}));
    EXPECT_EQ(rows[0].lastDate, nine);
    EXPECT_EQ(rows[1].id, (ThreadID{"acc-1", "t-1"}));
    EXPECT_EQ(rows[1].match->outgoingID, std::nullopt);
    EXPECT_EQ(rows[1].snippet, "");

    // Without the account filter the acc-2 send joins in. It shares nine o'clock with "Nine" and
    // stands after it in `statuses`, so the stable sort leaves it second.
    EXPECT_EQ(subjects(scheduledRows("", statuses)), (std::vector<std::string>{"Nine", "Other account", "Ten"}));
    EXPECT_TRUE(scheduledRows("has:attachment", statuses).empty());
    EXPECT_TRUE(scheduledRows("is:unread", statuses).empty());
    EXPECT_EQ(subjects(scheduledRows("from:bo", statuses)), (std::vector<std::string>{"Other account", "Ten"}));
    EXPECT_EQ(subjects(scheduledRows("ten", statuses)), (std::vector<std::string>{"Ten"}));
    // Outside the two outgoing scopes nothing is listed.
    EXPECT_TRUE(outgoingSearchRows(SearchScope::allMail(), SearchQuery(""), std::nullopt, {outgoingDraft("1", "A")},
                                   statuses, kOutgoingNow)
                    .empty());
}

// The rows are handed over ready-made, so the query is not applied to them here; it matters for
// the summary alone.
TEST(OutgoingSearchRows, ASnapshotWithoutRowsHasNoSectionButItsSummary) {
    const ResolvedSearch resolved("is:unread from:ann", SearchScope::drafts(), {});
    ThreadQuery query;
    query.search = ThreadSearch{"is:unread from:ann", SearchScope::drafts(), false};
    const auto empty = outgoingSearchSnapshot(query, resolved, ListPhase::ready(false), {});
    EXPECT_TRUE(empty.sections.empty());
    EXPECT_EQ(empty.query, query);
    EXPECT_EQ(empty.phase, ListPhase::ready(false));
    ASSERT_TRUE(empty.search);
    EXPECT_EQ(*empty.search, SearchSummary(resolved, true, false, SearchSummary::Provider::unavailable));
    // The person in `from:` becomes a highlight term, while `is:unread` adds none.
    EXPECT_EQ(empty.search->terms, (std::vector<std::string>{"ann"}));

    const auto full = outgoingSearchSnapshot(query, resolved, ListPhase::ready(false),
                                             draftRows("", {outgoingDraft("1", "A"), outgoingDraft("2", "B")}));
    ASSERT_EQ(full.sections.size(), 1u);
    EXPECT_EQ(full.sections[0].id, ThreadSection::ID::results());
    EXPECT_EQ(full.sections[0].title, "Results");
    EXPECT_EQ(full.sections[0].threads.count(), 2);
    // The slice keeps the rows in the order they were given.
    EXPECT_EQ(full.sections[0].threads[1].subject, "B");
}

}  // namespace
}  // namespace velmo
