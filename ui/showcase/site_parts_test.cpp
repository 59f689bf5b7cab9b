#include "ui/showcase/site_parts.hpp"

#include <gtest/gtest.h>

#include <array>

#include "ui/composer/composer_model.hpp"
#include "ui/composer/composer_model_fixture.hpp"
#include "ui/inbox/inbox_search_fixture.hpp"

namespace velmo {
namespace {

class SitePartsInbox : public InboxSearchTest {};

TEST_F(SitePartsInbox, UndoPillFollowsTheModelsUndoOffer) {
    EXPECT_FALSE(SiteParts::undoPill(*model, 0.25));
    model->triageModel.undoNotice.set(UndoNotice{.title = "Archived 2 threads", .startedAt = kSearchNow});
    EXPECT_EQ(SiteParts::undoPill(*model, 0.25), (SiteParts::UndoPill{"Archived 2 threads", 0.25}));
}

TEST(SiteParts, RingArcStartsAtTwelveAndRunsClockwiseForItsShare) {
    EXPECT_EQ(SiteParts::ringArc(0.25), (SiteParts::RingArc{-90, 90}));
    EXPECT_EQ(SiteParts::ringArc(1), (SiteParts::RingArc{-90, 360}));
    // Outside 0 … 1 (or not a number) the arc is held to the circle.
    EXPECT_EQ(SiteParts::ringArc(-0.5), (SiteParts::RingArc{-90, 0}));
    EXPECT_EQ(SiteParts::ringArc(3), (SiteParts::RingArc{-90, 360}));
    EXPECT_EQ(SiteParts::ringArc(std::nan("")), (SiteParts::RingArc{-90, 0}));
}

TEST_F(SitePartsInbox, SearchFieldShowsTheSearchTextAndTheScopesPrompt) {
    EXPECT_EQ(SiteParts::searchText(*model), "");
    EXPECT_EQ(SiteParts::searchPrompt(*model), "Search all mail");
    EXPECT_EQ(SiteParts::fieldShown(SiteParts::searchText(*model), SiteParts::searchPrompt(*model)),
              (SiteParts::FieldShown{"Search all mail", true}));

    model->search.openSearch("invoice", SearchScope::allMail());
    main.runUntilIdle();
    EXPECT_EQ(SiteParts::searchText(*model), "invoice");
    EXPECT_EQ(SiteParts::searchPrompt(*model), "Search all mail");
    EXPECT_EQ(SiteParts::fieldShown("invoice", "Search all mail"), (SiteParts::FieldShown{"invoice", false}));

    model->search.openSearch("invoice", SearchScope::sent());
    main.runUntilIdle();
    EXPECT_EQ(SiteParts::searchPrompt(*model), "Search Sent");
}

TEST(SiteParts, FilterChipsFollowTheFiltersAndTheSearch) {
    using Chips = std::vector<SiteParts::Chip>;
    EXPECT_EQ(SiteParts::filterChips(false, {}),
              (Chips{{"Unread", false}, {"Needs reply", false}, {"Has attachment", false}, {"From", false}}));
    EXPECT_EQ(SiteParts::filterChips(true, {.unreadOnly = true, .needsReply = true}),
              (Chips{{"Unread", true}, {"Has attachment", false}, {"From", false}}));
    EXPECT_EQ(SiteParts::filterChips(false, {.from = Participant{"", "ann@example.com"}}).back(),
              (SiteParts::Chip{"From ann@example.com", true}));
    EXPECT_EQ(SiteParts::filterChips(false, {.hasAttachment = true, .from = Participant{"Ann", "ann@example.com"}}),
              (Chips{{"Unread", false}, {"Needs reply", false}, {"Has attachment", true}, {"From Ann", true}}));
}

TEST_F(SitePartsInbox, TrayRowsAndHintComeFromTheOpenTray) {
    EXPECT_TRUE(SiteParts::trayOptions(*model).empty());
    EXPECT_EQ(SiteParts::trayTitle(*model), "");

    model->trays.openTray(InboxTray{InboxTray::Space{}});
    std::vector<std::string> ids;
    for (const auto& option : SiteParts::trayOptions(*model)) ids.push_back(option.id);
    // One row per sidebar space; this source writes no spaces, so no "New space" row.
    EXPECT_EQ(ids, (std::vector<std::string>{"s1", "s2"}));

    model->trays.openTray(InboxTray{InboxTray::Snooze{}});
    EXPECT_FALSE(SiteParts::snoozeHint(*model));
    model->trays.snoozeText.set("whenever");
    EXPECT_TRUE(SiteParts::trayOptions(*model).empty());
    EXPECT_EQ(SiteParts::snoozeHint(*model), "No time in that. Try “fri 9am” or “in 2 weeks”.");
}

TEST(SiteParts, ReplyCardTextsFollowTheSessionAndTheDraftsKind) {
    ComposerSession session{.draft = composerDraftOfKind("d1", DraftKind::reply)};
    EXPECT_EQ(SiteParts::fieldButtons(session), (std::vector<std::string>{"Cc", "Bcc"}));
    session.showsCc = true;
    EXPECT_EQ(SiteParts::fieldButtons(session), (std::vector<std::string>{"Bcc"}));
    session.showsBcc = true;
    EXPECT_TRUE(SiteParts::fieldButtons(session).empty());

    EXPECT_EQ(SiteParts::bodyPrompt(DraftKind::new_), "Write your mail");
    EXPECT_EQ(SiteParts::bodyPrompt(DraftKind::reply), "Write a reply");
    EXPECT_EQ(SiteParts::bodyPrompt(DraftKind::forward), "Add a note");

    auto draft = composerDraftOfKind("d1", DraftKind::reply);
    EXPECT_FALSE(SiteParts::quoteLine(draft));
    draft.quotedSender = "Ann Lee";
    EXPECT_EQ(SiteParts::quoteLine(draft), "Quotes the mail from Ann Lee.");
    draft.kind = DraftKind::forward;
    EXPECT_FALSE(SiteParts::quoteLine(draft));
}

TEST(SiteParts, CommandVariantIsTheFirstThatFitsElseTheLast) {
    const std::array<int, 4> widths{400, 300, 250, 200};
    struct Case {
        int available;
        std::size_t variant;
    };
    for (const auto& [available, variant] : std::array<Case, 5>{{{500, 0}, {400, 0}, {320, 1}, {210, 3}, {50, 3}}}) {
        EXPECT_EQ(SiteParts::commandVariant(widths, available), variant) << available;
    }
    EXPECT_EQ(SiteParts::commandVariants.back().saveTitle, "Save");
    EXPECT_FALSE(SiteParts::commandVariants.back().discardIsText);
}

TEST(SiteParts, RewriteKeyIsTheShortcutTablesCapOrNone) {
    EXPECT_FALSE(SiteParts::rewriteKey([](const ShortcutAction&) { return std::optional<KeyStroke>(); }));
    const auto bound = [](const ShortcutAction& action) {
        return action == ShortcutAction::rewrite
                   ? std::optional<KeyStroke>(KeyStroke{InboxKey::character("r"), true, true})
                   : std::nullopt;
    };
    EXPECT_EQ(SiteParts::rewriteKey(bound), "Ctrl+Shift+R");
}

TEST(SiteParts, ReplyCardKeepsTheSessionAsItWasAndFollowsTheModel) {
    ComposerFixture fixture;
    EXPECT_FALSE(SiteParts::replyCard(fixture.model));
    auto draft = composerDraftOfKind("d1", DraftKind::reply);
    draft.body = "First words";
    fixture.model->session.set(ComposerSession{.draft = draft, .showsCc = true});
    const auto card = SiteParts::replyCard(fixture.model);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->model, fixture.model);
    draft.body = "Later words";
    fixture.model->session.set(ComposerSession{.draft = draft});
    EXPECT_EQ(card->session.draft.body, "First words");
    EXPECT_TRUE(card->session.showsCc);
}

}  // namespace
}  // namespace velmo
