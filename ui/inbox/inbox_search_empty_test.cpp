// The words of a search that found nothing: the place that named nothing first, then what was
// looked for, then where the search looked and what it did not reach.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/inbox/inbox_search_fixture.hpp"

namespace velmo {
namespace {

using EmptyProvider = SearchSummary::Provider;

// Adds one step to the search fixture: open a search, answer it with an empty result if wanted,
// and read the message.
class InboxSearchEmptyTest : public InboxSearchTest {
public:
    // Opens the search and, when given, answers it with no threads and that summary.
    InboxModel::EmptyTexts emptyFor(const std::string& text, SearchScope scope, std::optional<SearchSummary> summary) {
        model->search.openSearch(text, std::move(scope));
        // Lets the work queued by opening finish before an answer is delivered.
        main.runUntilIdle();
        // Without a summary nothing is delivered, which leaves the search as it is before its
        // first results.
        if (summary) {
            // The cases build their summaries without a scope of their own, so the one the session
            // really has is filled in here.
            summary->scope = session().scope;
            deliver({}, std::move(summary));
        }
        return model->search.searchEmptyMessage();
    }
};

TEST_F(InboxSearchEmptyTest, APlaceThatNamesNothingIsSaidFirstWhateverGmailDid) {
    // 31 letters, a space at the 32nd character, then eight more: cut at 32 and trimmed.
    const std::string named = std::string(31, 'p') + " " + std::string(8, 'q');
    // The space at the cut is trimmed away, so the ellipsis directly follows the 31 letters.
    const std::string shown = "No space called “" + std::string(31, 'p') + "…”.";
    // Each provider state would lead to its own choice of detail, so going through them shows that
    // the unknown place returns before any of that is looked at.
    for (const auto provider : {EmptyProvider::unavailable, EmptyProvider::available, EmptyProvider::searching, EmptyProvider::included,
                                EmptyProvider::failed}) {
        SCOPED_TRACE(static_cast<int>(provider));
        SearchSummary summary = summaryWith(provider, false);
        // Two places are unknown, but only the first is quoted.
        summary.unknownPlaces = {named, "other"};
        const auto texts = emptyFor("invoice", SearchScope::allMail(), summary);
        EXPECT_EQ(texts.title, shown);
        EXPECT_EQ(texts.detail, "Check the name, or look through all mail.");
        // Closes the search so that the next state starts from a newly opened one.
        model->search.dismissSearch();
    }
    // Before any result the typed place counts; a name of 32 characters is shown whole.
    const std::string whole(32, 'z');
    // With no summary the name comes from the resolved text, and 32 characters are exactly the
    // limit, so no ellipsis is added.
    EXPECT_EQ(emptyFor("in:" + whole, SearchScope::allMail(), std::nullopt).title, "No space called “" + whole + "”.");
}

// Several rows meet two conditions at once to pin the order of the details. Offline while Gmail is
// searching reports the search, offline with an incomplete mailbox and a failed Gmail reports
// being offline, and the same failure with a complete mailbox reports Gmail.
TEST_F(InboxSearchEmptyTest, TheTitleSaysWhatWasLookedForAndTheDetailWhereAndWhatWasNotReached) {
    const struct {
        const char* name;
        std::string text;
        SearchScope scope;
        std::optional<SearchSummary> summary;
        // Goes into the sidebar and not into the summary, as the message reads the offline state
        // from there.
        bool offline;
        std::string title;
        // An empty optional expects no detail at all, which differs from an empty sentence.
        std::optional<std::string> detail;
    } cases[] = {
        {"only a sender", "from:ann@example.com", SearchScope::allMail(), summaryWith(EmptyProvider::available), false,
         "No mail from “ann@example.com”.", std::nullopt},
        {"only a recipient", "to:bob@example.com", SearchScope::allMail(), summaryWith(EmptyProvider::available), false,
         "No mail to “bob@example.com”.", std::nullopt},
        {"a sender and a recipient", "from:ann@example.com to:bob@example.com", SearchScope::allMail(),
         summaryWith(EmptyProvider::available), false, "Nothing found.", std::nullopt},
        {"a long sender is shortened", "from:" + std::string(40, 'a'), SearchScope::allMail(),
         summaryWith(EmptyProvider::available), false, "No mail from “" + std::string(32, 'a') + "…”.", std::nullopt},
        {"Sent with only unread", "is:unread", SearchScope::sent(), summaryWith(EmptyProvider::available), false,
         "Nothing in Sent.", "Looked in Sent."},
        {"only an attachment in All mail", "has:attachment", SearchScope::allMail(), summaryWith(EmptyProvider::available),
         false, "Nothing matches.", std::nullopt},
        {"Gmail searching, offline", "invoice", SearchScope::allMail(), summaryWith(EmptyProvider::searching, false), true,
         "Nothing found.", "Searching the rest of your mail in Gmail."},
        {"offline and incomplete, Gmail failed", "invoice", SearchScope::allMail(), summaryWith(EmptyProvider::failed, false),
         true, "Nothing found.", "Offline. Only the mail on this computer was searched."},
        {"online, Gmail failed", "invoice", SearchScope::allMail(), summaryWith(EmptyProvider::failed), false,
         "Nothing found.", "Couldn’t reach Gmail. Only the mail on this computer was searched."},
        {"offline but complete, Gmail failed", "invoice", SearchScope::allMail(), summaryWith(EmptyProvider::failed), true,
         "Nothing found.", "Couldn’t reach Gmail. Only the mail on this computer was searched."},
        {"older mail on its way", "invoice", SearchScope::space("s2"), summaryWith(EmptyProvider::unavailable, false), false,
         "Nothing found.", "Older mail is still on its way. Try again in a moment."},
        {"no results yet in a space", "is:unread", SearchScope::space("s2"), std::nullopt, false, "Nothing in Projects.",
         "Looked in Projects."},
        {"Gmail included", "invoice", SearchScope::allMail(), summaryWith(EmptyProvider::included), false, "Nothing found.",
         "Looked here and in Gmail."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the search opens, because the sidebar supplies both the offline state and the
        // name "Projects" for s2 in the texts.
        showSidebar(c.offline, {{"s1", "Home"}, {"s2", "Projects"}});
        const auto texts = emptyFor(c.text, c.scope, c.summary);
        EXPECT_EQ(texts.title, c.title);
        EXPECT_EQ(texts.detail, c.detail);
        // Once an empty result has arrived, the model's content must carry the same title and
        // detail. The row without a summary delivers no result and is left out.
        if (c.summary) EXPECT_EQ(model->content(), InboxModel::Content::empty(c.title, c.detail));
        // Ends this row's search so that its text, scope and summary do not reach the next row.
        model->search.dismissSearch();
    }
}

}  // namespace
}  // namespace velmo
