/*
 * Pins the exact words the search shows for each footer listed, for a scope change and for the
 * field's prompt. Whole strings are compared, so a change of one word or mark has to be made here
 * as well.
 */
#include "ui/search/search_wording.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velmo {
namespace {

TEST(SearchWording, WordsEveryFooterWithTheLimitAndTheProvider) {
    const struct {
        SearchFooter footer;
        const char* text;
    } cases[] = {
        {SearchFooter::end, "That’s everything."},
        {SearchFooter::truncated, "These are the first 200. Add a word to narrow it."},
        {SearchFooter::stillFetching, "Still getting older mail. More may turn up."},
        {SearchFooter::offline, "Offline. These are the results on this computer."},
        {SearchFooter::providerOffer, "Search Gmail too"},
        {SearchFooter::providerSearching, "Searching the rest of your mail in Gmail."},
        {SearchFooter::providerIncluded, "That’s everything, here and in Gmail."},
        {SearchFooter::providerFailed, "Couldn’t reach Gmail. These are the results on this computer."},
    };
    for (const auto& c : cases) {
        // Adds the expected words to a failure's message, which tells the rows of the table apart.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SearchWording::footer(c.footer), c.text);
    }
}

TEST(SearchWording, AScopeChangeSaysWhereTheSearchLooksNow) {
    EXPECT_EQ(SearchWording::searching(SearchWording::allMail), "Searching All mail");
    EXPECT_EQ(SearchWording::searching("Home"), "Searching Home");
}

// "All mail" loses its capital inside the prompt and becomes "Search all mail", while "Projects",
// "Sent" and "Trash" go in as they are.
TEST(SearchWording, TheFieldPromptNamesTheScopeByItsTitle) {
    const struct {
        const char* title;
        const char* prompt;
    } cases[] = {
        {"All mail", "Search all mail"},
        {"Projects", "Search Projects"},
        {"Sent", "Search Sent"},
        {"Trash", "Search Trash"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(SearchWording::fieldPrompt(c.title), c.prompt);
    }
}

}  // namespace
}  // namespace velmo
