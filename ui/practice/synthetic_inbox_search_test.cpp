/*
 * Checks practice search from its word splitting up to the finished list. The helpers build a
 * mailbox with a fixed clock, run a search and flatten the result into rows or thread IDs.
 * Expected results are worked out from thread profiles and templates rather than from the search,
 * so the two can disagree. Tests of scores call `run` directly, because finished rows carry no
 * score; the other list tests go through `snapshot`.
 */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/text/text_folding.hpp"
#include "ui/practice/synthetic_inbox.hpp"
#include "ui/practice/synthetic_inbox_search.hpp"

namespace velmo {
namespace {

using SearchTestProvider = SearchSummary::Provider;
using ProviderState = SyntheticInboxSearch::ProviderState;

// A fixed moment, 17 December 2026 at 09:00, keeps dates and snoozes independent of the day the
// tests run.
SyntheticInbox::Date searchTestNow() {
    return std::chrono::sys_days{std::chrono::year{2026} / 12 / 17} + std::chrono::hours(9);
}

// A mailbox of generated threads only, without spaces.
SyntheticInbox plainSearchInbox(int count, double gap = 1'800) {
    // Uses the default constructor, not a scenario, so no sample spaces or overrides are set up
    // here. The default gap of 1,800 seconds means 48 threads a day.
    SyntheticInbox inbox;
    inbox.count = count;
    inbox.now = searchTestNow();
    inbox.gap = gap;
    inbox.phase = ListPhase::ready(false);
    return inbox;
}

ThreadSearch textSearch(std::string text, SearchScope scope = SearchScope::allMail()) {
    return ThreadSearch{.text = std::move(text), .scope = std::move(scope)};
}

// Leaves the account filter unset; tests that need one set it on the returned query.
ThreadQuery queryOf(const ThreadSearch& search) {
    ThreadQuery query;
    query.search = search;
    return query;
}

// The default provider state has no `firstRemote`, so each thread counts as stored locally.
ThreadListSnapshot runSearch(const SyntheticInbox& inbox, const ThreadSearch& search, ProviderState provider = {}) {
    return SyntheticInboxSearch::snapshot(inbox, queryOf(search), search, provider);
}

// Walking the sections asks for each row in turn, which also runs the code that fills in location
// and excerpt.
std::vector<ThreadSummary> resultRows(const ThreadListSnapshot& snapshot) {
    std::vector<ThreadSummary> rows;
    for (const auto& section : snapshot.sections) {
        for (const auto& row : section.threads) rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> resultIDs(const ThreadListSnapshot& snapshot) {
    std::vector<std::string> ids;
    for (const auto& row : resultRows(snapshot)) ids.push_back(row.id.threadID);
    return ids;
}

// Must agree with the IDs of generated threads. The prefix has seven characters, which is why
// other tests read the number with `substr(7)`.
std::string threadName(int index) { return "thread-" + std::to_string(index); }

// Generated must-see threads whose subject is the stack's first template, "Contract draft for the
// studio lease", with the snippet "I marked the two clauses we talked about. ...".
std::vector<int> contractThreads(const SyntheticInbox& inbox) {
    std::vector<int> found;
    // Ascending indexes, so the first entry is the newest thread. Tests rely on this order when
    // they compare it with ranked results.
    for (int i = 0; i < inbox.count; ++i) {
        const auto p = inbox.profile(i);
        if (p.stack == StackKind::mustSee && inbox.templateIndex(i, p.stack) == 0) found.push_back(i);
    }
    return found;
}

// The relevance behind a ranked match's score, taking its recency back out.
std::optional<float> relevanceOf(const SyntheticInbox& inbox, const SyntheticInboxSearch::Run& run, int index) {
    const auto found = std::find_if(run.local.begin(), run.local.end(),
                                    [&](const SyntheticInboxSearch::Found& f) { return f.index == index; });
    // Empty when the thread is not among the local matches, which lets a test tell a missing match
    // from a wrong score.
    if (found == run.local.end()) return std::nullopt;
    // Repeats the age unit and weights of the search, so a change to the ranking has to be made
    // here too. A score of 1.0 at index 0 gives (1.0 - 0.4) / 0.6 = 1.0.
    const auto recency = static_cast<float>(1.0 / (1.0 + index * inbox.gap / 2'592'000.0));
    return (found->score - 0.4F * recency) / 0.6F;
}

// Folds with the `words` function of the search itself, as real terms are.
SyntheticInboxSearch::Needle needle(const char* text, bool isPhrase = false) {
    return {SyntheticInboxSearch::words(text), isPhrase};
}

// Covers an accent, capitals, a ligature that becomes two letters, and punctuation that separates
// words without leaving empty ones.
TEST(SyntheticInboxSearch, SplitsAndFoldsWords) {
    EXPECT_EQ(SyntheticInboxSearch::words("Café-NOIR, ﬁnal 2041!"),
              (std::vector<std::string>{"cafe", "noir", "final", "2041"}));
    EXPECT_EQ(SyntheticInboxSearch::words(" --- "), std::vector<std::string>{});
}

// Each case compares the whole mask, so a stray bit fails as well as a missing one. In the case
// with three needles, "zebra" is bit 0 and absent, "noir" is bit 1, and "ca" is bit 2 as a prefix
// of "cafe", which gives 0b110.
TEST(SyntheticInboxSearch, MatchesNeedlesAgainstTheWordsOfAText) {
    const struct {
        const char* name;
        std::vector<SyntheticInboxSearch::Needle> needles;
        const char* text;
        std::uint32_t mask;
    } cases[] = {
        {"one letter matches only that word", {needle("a")}, "a tab", 1},
        {"one letter is no prefix", {needle("a")}, "about tab", 0},
        {"a longer word is a prefix", {needle("ab")}, "about", 1},
        {"never inside a word", {needle("ab")}, "tab", 0},
        {"unquoted words match anywhere", {needle("lease studio")}, "the studio lease", 1},
        {"a phrase matches adjacent words", {needle("studio lease", true)}, "the studio lease", 1},
        {"a phrase keeps its order", {needle("studio lease", true)}, "lease the studio", 0},
        {"a phrase needs adjacent words", {needle("studio lease", true)}, "studio and lease", 0},
        {"a phrase word is not a prefix", {needle("studio lea", true)}, "studio lease", 0},
        {"diacritics are folded in the text", {needle("cafe")}, "Café Noir", 1},
        {"and in the needle", {needle("CAFÉ")}, "cafe noir", 1},
        {"each needle its own bit", {needle("zebra"), needle("noir"), needle("ca")}, "Café Noir", 0b110},
        {"a text without words", {needle("a")}, "--", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SyntheticInboxSearch::matchMask(c.needles, c.text), c.mask);
    }
}

TEST(SyntheticInboxSearch, RestsWithoutAnythingToSearchFor) {
    const auto inbox = plainSearchInbox(50);
    // Blank text has no terms, so the search rests: no sections, while the mailbox's own phase is
    // passed on.
    for (const char* text : {"", "   "}) {
        SCOPED_TRACE(text);
        const auto snapshot = runSearch(inbox, textSearch(text));
        EXPECT_TRUE(snapshot.sections.empty());
        ASSERT_TRUE(snapshot.search);
        EXPECT_TRUE(snapshot.search->isResting);
        EXPECT_EQ(snapshot.phase, inbox.phase);
    }
    // The word "contract" alone would find threads; the unknown place is what holds the results
    // back, and it is named in the summary.
    const auto unknown = runSearch(inbox, textSearch("contract in:nowhere"));
    EXPECT_TRUE(unknown.sections.empty());
    EXPECT_EQ(unknown.search->unknownPlaces, std::vector<std::string>{"nowhere"});
    // Passes an available provider on purpose: the drafts scope must turn it into unavailable even
    // though the run ends early without rows.
    const auto drafts = runSearch(inbox, textSearch("contract", SearchScope::drafts()), {.state = SearchTestProvider::available});
    EXPECT_TRUE(drafts.sections.empty());
    EXPECT_EQ(drafts.search->provider, SearchTestProvider::unavailable);
}

TEST(SyntheticInboxSearch, DropsTermsWithoutWordsAndTermsPastTheThirtySecond) {
    const auto inbox = plainSearchInbox(3'000);
    const auto contract = resultIDs(runSearch(inbox, textSearch("contract")));
    // Guards the comparisons below, which would also hold between two empty lists.
    ASSERT_FALSE(contract.empty());
    std::string many;
    // Thirty-two copies fill each needle place, so the term after them is ignored. When "zzzz"
    // comes first it takes a place, and since it occurs nowhere the search finds nothing.
    for (int i = 0; i < 32; ++i) many += "contract ";
    EXPECT_EQ(resultIDs(runSearch(inbox, textSearch(many + "zzzz"))), contract);
    EXPECT_TRUE(resultIDs(runSearch(inbox, textSearch("zzzz " + many))).empty());
    // The dashes form a term without words, which is dropped instead of making the search fail.
    EXPECT_EQ(resultIDs(runSearch(inbox, textSearch("contract ---"))), contract);
    // No needle left: every thread matches, newest first.
    const auto everything = runSearch(plainSearchInbox(30), textSearch("---"));
    // "---" still counts as something searched for, unlike blank text.
    EXPECT_FALSE(everything.search->isResting);
    ASSERT_EQ(resultIDs(everything).size(), 30U);
    // Thread 29 is the oldest of the 30, so it comes last when recency decides.
    EXPECT_EQ(resultIDs(everything).back(), threadName(29));
}

TEST(SyntheticInboxSearch, ScoresWhereTheNeedlesMatch) {
    auto inbox = plainSearchInbox(3'000);
    const auto threads = contractThreads(inbox);
    ASSERT_GE(threads.size(), 2U);
    // One thread keeps its generated text and the other is overridden, because the search scores
    // the two along different paths with different steps.
    const int generated = threads[0];
    // The sender is read from the profile, so the 0.8 case follows whatever person this thread was
    // given.
    const auto& sender = SyntheticInbox::people()[static_cast<std::size_t>(inbox.profile(generated).sender)];
    const int overridden = threads[1];
    // Replaces the subject and sender that the template would give, so "renewal" and "zeno" can
    // match only through the override.
    inbox.overrides[overridden] = {.subject = "Contract renewal", .senderName = "Zeno Quill"};

    const struct {
        std::string text;
        int index;
        float relevance;
    } cases[] = {
        {"contract draft", generated, 1.0F},
        {"lease contract", generated, 1.0F},
        {"contract " + sender.shortName(), generated, 0.8F},
        {"contract clauses", generated, 0.5F},
        {"contract renewal", overridden, 1.0F},
        {"contract zeno", overridden, 0.6F},
        {"renewal", overridden, 1.0F},
    };
    // "contract clauses" needs the snippet for its second word and gets 0.5. "contract zeno" needs
    // the sender of the overridden thread, where anything outside the subject gives 0.6.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto search = textSearch(c.text);
        const auto relevance =
            relevanceOf(inbox, SyntheticInboxSearch::run(inbox, queryOf(search), search, {}), c.index);
        ASSERT_TRUE(relevance);
        // The tolerance covers the float rounding from taking recency out of the score again.
        EXPECT_NEAR(*relevance, c.relevance, 1e-5);
    }
}

TEST(SyntheticInboxSearch, RanksByScoreThenByIndex) {
    const auto inbox = plainSearchInbox(3'000);
    const auto threads = contractThreads(inbox);
    // Equal relevance: the newer thread first.
    auto ids = resultIDs(runSearch(inbox, textSearch("contract draft")));
    std::vector<std::string> expected;
    for (const int i : threads) expected.push_back(threadName(i));
    // Comparing the full lists also shows that no other thread matches both words.
    EXPECT_EQ(ids, expected);

    // Without a gap every thread is equally recent: relevance first, then the lower index.
    const auto timeless = plainSearchInbox(3'000, 0);
    // With a gap of 0 recency is 1 for each thread, and these matches all need the snippet. Each
    // score is therefore 0.6 * 0.5 + 0.4 = 0.7, which leaves only the index to order them.
    const auto search = textSearch("contract clauses");
    const auto run = SyntheticInboxSearch::run(timeless, queryOf(search), search, {});
    ASSERT_EQ(run.local.size(), threads.size());
    // Written as `k + 1 < size` because `size - 1` would wrap around for an empty list.
    for (std::size_t k = 0; k + 1 < run.local.size(); ++k) {
        EXPECT_EQ(run.local[k].score, run.local[k + 1].score);
        EXPECT_LT(run.local[k].index, run.local[k + 1].index);
    }
}

// The limit counts local and provider matches together. 150 local rows leave 50 places for 100
// provider matches, so the list is truncated. When the provider's matches are held back they do
// not count, and 150 rows are a complete list.
TEST(SyntheticInboxSearch, CutsAtTwoHundredRowsWithLocalRowsBeforeProviderRows) {
    const auto search = textSearch("---");  // matches every thread
    const struct {
        const char* name;
        int count;
        ProviderState provider;
        std::size_t localRows;
        std::size_t providerRows;
        bool truncated;
    } cases[] = {
        {"exactly two hundred", 200, {}, 200, 0, false},
        {"250 local matches", 250, {}, 200, 0, true},
        {"150 local and 100 remote", 250,
         {.state = SearchTestProvider::included, .firstRemote = 150, .includesRemote = true}, 150, 50, true},
        {"remote matches held back", 250, {.state = SearchTestProvider::searching, .firstRemote = 150}, 150, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto snapshot = runSearch(plainSearchInbox(c.count), search, c.provider);
        const auto rows = resultRows(snapshot);
        ASSERT_EQ(rows.size(), c.localRows + c.providerRows);
        EXPECT_EQ(snapshot.search->isTruncated, c.truncated);
        ASSERT_EQ(snapshot.sections.size(), 1U);
        EXPECT_EQ(snapshot.sections[0].id, ThreadSection::ID::results());
        EXPECT_EQ(snapshot.sections[0].title, "Results");
        for (std::size_t k = 0; k < rows.size(); ++k) {
            // Local rows by score (here newest first), then the provider's in index order.
            EXPECT_EQ(rows[k].id.threadID, threadName(static_cast<int>(k)));
            // Together with the ID check this fixes the border: the first `localRows` rows are
            // local and the ones after them come from the provider.
            EXPECT_EQ(rows[k].match->isFromProvider, k >= c.localRows);
        }
    }
}

TEST(SyntheticInboxSearch, ListsMatchingArrivalsFirst) {
    auto inbox = plainSearchInbox(3'000);
    // The sender and snippet share no word with the searches below, so an arrival can match
    // through its subject only.
    const auto arrival = [](std::string id, std::string subject) {
        return ThreadSummary{.id = {"account-1", std::move(id)},
                             .subject = std::move(subject),
                             .snippet = "Delivered now",
                             .participants = {Participant{"Zoe Quist", "zoe@example.net"}},
                             .lastDate = searchTestNow(),
                             .messageCount = 1};
    };
    inbox.arrivals = {arrival("arrival-1", "Signed contract draft"), arrival("arrival-2", "Lunch")};
    // Marked both gone and trashed, so the test also shows that trash wins over archive as the
    // location.
    inbox.mutations[contractThreads(inbox)[0]] = {.isGone = true, .isTrashed = true};

    const auto all = resultRows(runSearch(inbox, textSearch("contract draft")));
    ASSERT_GE(all.size(), 2U);
    EXPECT_EQ(all[0].id.threadID, "arrival-1");
    // The default match stands for a row in the inbox, without an excerpt and not from the
    // provider.
    EXPECT_EQ(all[0].match, SearchMatch{});
    EXPECT_EQ(all[1].id.threadID, threadName(contractThreads(inbox)[1]));  // the trashed one left out

    // The first arrival contains "contract", so its absence is due to the to: value or the scope
    // and not to the words.
    for (const auto& search : {textSearch("contract to:noor"), textSearch("contract in:trash"),
                               textSearch("contract", SearchScope::sent())}) {
        SCOPED_TRACE(search.text);
        const auto ids = resultIDs(runSearch(inbox, search));
        EXPECT_EQ(std::count(ids.begin(), ids.end(), "arrival-1"), 0);
    }
    const auto trash = resultRows(runSearch(inbox, textSearch("contract in:trash")));
    // Just one thread was trashed, and the matching arrival must not join it.
    ASSERT_EQ(trash.size(), 1U);
    EXPECT_EQ(trash[0].id.threadID, threadName(contractThreads(inbox)[0]));
    EXPECT_EQ(trash[0].match->location, ThreadLocation::trash);
}

TEST(SyntheticInboxSearch, CountsArrivalsWhenCuttingTheList) {
    // 199 threads and 2 arrivals make 201 matches. Both arrivals are kept, 198 threads fill the
    // rest, and the one pushed out makes the list truncated.
    auto inbox = plainSearchInbox(199);
    inbox.arrivals = {ThreadSummary{.id = {"account-1", "arrival-1"}, .subject = "One"},
                      ThreadSummary{.id = {"account-1", "arrival-2"}, .subject = "Two"}};
    const auto snapshot = runSearch(inbox, textSearch("---"));
    EXPECT_EQ(resultRows(snapshot).size(), 200U);
    EXPECT_TRUE(snapshot.search->isTruncated);
}

// Every filter gives exactly the threads a check of their built rows and profiles gives.
TEST(SyntheticInboxSearch, FiltersAgreeWithTheRows) {
    // A scenario mailbox is used here because the in:work case needs the sample spaces.
    SyntheticInbox inbox(InboxScenario::small, searchTestNow());
    inbox.mutations[4] = {.isGone = true, .isTrashed = true};
    // Space bit 0 is "Work", the first sample space, so this thread is expected in the in:work
    // case.
    inbox.mutations[9] = {.isUnread = true, .spaces = 1, .sentCount = 1};
    inbox.mutations[11] = {.isGone = true};
    inbox.mutations[12] = {.snoozedUntil = searchTestNow() + std::chrono::hours(2)};
    inbox.overrides[20] = {.subject = "Practice override", .senderName = "Ada Overridden", .isUnread = true};
    // IDs count from one and account numbers from zero, so "account-2" is account 1, which the
    // expected list skips.
    inbox.removeAccount("account-2");
    // Builds the same folded "address label" text that the to: filter searches.
    const auto accountText = [](int account) {
        const auto& row = SyntheticInbox::accountsTable[static_cast<std::size_t>(account)];
        return folded(std::string(row.address) + " " + std::string(row.shortLabel));
    };
    using Check = std::function<bool(int, const ThreadSummary&, const SyntheticInbox::Profile&)>;
    const struct {
        const char* text;
        std::optional<std::string> accountID;
        Check expected;
    } cases[] = {
        {"is:unread", {}, [](int, const auto&, const auto& p) { return p.isUnread; }},
        {"has:attachment", {}, [](int, const auto&, const auto& p) { return p.hasAttachment; }},
        {"from:ada", {}, [](int, const auto& row, const auto&) {
             return folded(row.participants[0].name + " " + row.participants[0].email).find("ada") != std::string::npos;
         }},
        {"to:linden", {},
         [&](int, const auto&, const auto& p) { return accountText(p.account).find("linden") != std::string::npos; }},
        {"in:work", {}, [](int, const auto&, const auto& p) { return (p.spaces & 1) != 0; }},
        {"in:sent", {}, [](int, const auto& row, const auto&) { return row.includesMe; }},
        {"in:trash", {}, [](int i, const auto&, const auto&) { return i == 4; }},
        {"---", "account-3", [](int, const auto&, const auto& p) { return p.account == 2; }},
        {"---", "account-99", [](int, const auto&, const auto&) { return false; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto search = textSearch(c.text);
        auto query = queryOf(search);
        // Left empty, it allows each account that has not been removed. The unknown "account-99"
        // must give no rows instead of being ignored.
        query.accountID = c.accountID;
        std::vector<std::string> expected;
        for (int i = 0; i < inbox.count; ++i) {
            const auto p = inbox.profile(i);
            const bool inTrash = std::string(c.text) == "in:trash";
            // Thread 4 is the only trashed one, so it is expected in the in:trash case and nowhere
            // else.
            if (p.account == 1 || (i == 4) != inTrash) continue;
            // The check sees the built row and the profile, while the search decides the same
            // threads from its tables.
            if (c.expected(i, inbox.summary(i), p)) expected.push_back(threadName(i));
        }
        // The order is checked elsewhere: here the threads, by index.
        std::vector<std::string> ids = resultIDs(SyntheticInboxSearch::snapshot(inbox, query, search, {}));
        // Results come ranked by score, so they are put back in index order. The number is
        // compared, because as text "thread-10" would sort before "thread-2".
        std::sort(ids.begin(), ids.end(), [](const std::string& a, const std::string& b) {
            return std::stoi(a.substr(7)) < std::stoi(b.substr(7));
        });
        // An exact comparison, which works only while a case has no more matches than the 200-row
        // limit.
        EXPECT_EQ(ids, expected);
    }
}

TEST(SyntheticInboxSearch, NamesWhereEachThreadLives) {
    auto inbox = plainSearchInbox(40);
    inbox.mutations[1] = {.isGone = true};
    inbox.mutations[2] = {.snoozedUntil = searchTestNow() + std::chrono::hours(3)};
    // No needles are left, so recency orders the rows and row k is thread k in the checks below.
    const auto rows = resultRows(runSearch(inbox, textSearch("---")));
    ASSERT_GE(rows.size(), 3U);
    EXPECT_EQ(rows[0].match->location, ThreadLocation::inbox);
    // A thread that is gone but not trashed is reported as archived, and one snoozed until a later
    // time as later.
    EXPECT_EQ(rows[1].match->location, ThreadLocation::archive);
    EXPECT_EQ(rows[2].match->location, ThreadLocation::later);
}

TEST(SyntheticInboxSearch, SentAndTrashScopesHaveNoProviderButKeepTheSplit) {
    auto inbox = plainSearchInbox(400);
    for (int i = 0; i < inbox.count; ++i) {
        // Even threads are trashed and odd ones are not, while each has a sent message. The two
        // scopes therefore split the mailbox in half.
        inbox.mutations[i] = {.isGone = true, .sentCount = 1, .isTrashed = i % 2 == 0};
    }
    // Threads from index 100 on are held back. Of the first 100, 50 are even and 50 odd, so both
    // scopes must give 50 rows even though their provider becomes unavailable.
    const ProviderState heldBack{.state = SearchTestProvider::available, .firstRemote = 100};
    for (const auto& scope : {SearchScope::sent(), SearchScope::trash()}) {
        const auto snapshot = runSearch(inbox, textSearch("---", scope), heldBack);
        EXPECT_EQ(snapshot.search->provider, SearchTestProvider::unavailable);
        const auto rows = resultRows(snapshot);
        EXPECT_EQ(rows.size(), 50U);
        for (const auto& row : rows) EXPECT_LT(std::stoi(row.id.threadID.substr(7)), 100);
    }
    // The same provider state passes through unchanged in the all-mail scope.
    EXPECT_EQ(runSearch(inbox, textSearch("---"), heldBack).search->provider, SearchTestProvider::available);
}

TEST(SyntheticInboxSearch, ShowsTheTemplateSnippetOnlyWhenTheMatchIsHiddenThere) {
    auto inbox = plainSearchInbox(3'000);
    // Index 0 is the template that `contractThreads` selects, so this is the snippet behind each
    // of those threads.
    const std::string snippet = SyntheticInbox::templates(StackKind::mustSee)[0].snippet;
    std::vector<int> shown;  // rows that show the template's snippet
    std::vector<int> others;
    // Some of these threads show the holder's reply instead of the template's snippet. They go
    // into `others` and give a natural case of a hidden match.
    for (const int i : contractThreads(inbox)) (inbox.summary(i).snippet == snippet ? shown : others).push_back(i);
    // Three shown threads are needed because each plays a different part: one gets a sent text,
    // one stays as it is and one is overridden.
    ASSERT_GE(shown.size(), 3U);
    ASSERT_FALSE(others.empty());
    // The holder's sent text replaces the shown snippet of one; another is overridden and matches
    // through its sender only.
    inbox.mutations[shown[0]] = {.sentCount = 1, .sentSnippet = "Sounds good, see you then."};
    // The sender's name lets "clauses" find this thread, and the sent text on the next line hides
    // the snippet. No excerpt may appear even so, because the thread is overridden.
    inbox.overrides[shown[2]] = {.senderName = "Ines Clauses"};
    inbox.mutations[shown[2]] = {.sentCount = 1, .sentSnippet = "Thanks!"};

    // Runs a full search per case and returns nothing if the thread is missing, so the assertion
    // below can tell that apart from a missing excerpt.
    const auto rowOf = [&](const char* text, int index) {
        const auto rows = resultRows(runSearch(inbox, textSearch(text)));
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&](const ThreadSummary& r) { return r.id.threadID == threadName(index); });
        return row == rows.end() ? std::optional<ThreadSummary>() : std::optional<ThreadSummary>(*row);
    };
    const struct {
        const char* name;
        const char* text;
        int index;
        std::optional<std::string> excerpt;
    } cases[] = {
        {"hidden behind the holder's text", "clauses", shown[0], snippet},
        {"shown in the snippet", "clauses", shown[1], std::nullopt},
        {"shown in the subject", "contract", shown[0], std::nullopt},
        {"an overridden thread", "clauses", shown[2], std::nullopt},
        {"hidden behind the holder's reply in the conversation", "clauses", others[0], snippet},
    };
    // The word "clauses" is in the template's snippet and "contract" in its subject. An excerpt is
    // expected only if the searched word is visible in neither the row's subject nor its snippet.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto row = rowOf(c.text, c.index);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->match->excerpt, c.excerpt);
    }
}

}  // namespace
}  // namespace velmo
