/*
 * Checks the look of every kind of composer tray by setting up a model in a fixture, calling
 * ComposerTrayLook::of and comparing the value it returns. No panel is drawn. Since a look is a
 * snapshot, the tests call of again after each change to the model. The time trays are also opened
 * in the model itself, because their rows come from its open tray and not from the argument alone.
 */
#include "ui/composer/composer_tray_look.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "ui/composer/composer_model_fixture.hpp"
#include "ui/writinghelp/scripted_writing_help_model_fixture.hpp"

namespace velmo {
namespace {

using TrayRow = ComposerTrayLook::Row;

// Keeps only what is drawn, so the expected rows need not repeat ids, indexes and actions; those
// are checked one by one where they matter.
std::vector<ComposerOptionRowLook> looksOf(const ComposerTrayLook& look) {
    std::vector<ComposerOptionRowLook> rows;
    for (const TrayRow& row : look.rows) rows.push_back(row.look);
    return rows;
}

}  // namespace

TEST(ComposerOptionRowLook, TheHighlightKeepsItsGroundWhateverThePointerDoes) {
    const ComposerOptionRowLook plain{.title = "Row"};
    const ComposerOptionRowLook highlighted{.title = "Row", .isHighlighted = true};
    // For a plain row a press outranks a hover, and being disabled outranks both. The highlighted
    // row has the same ground in all four states, even when disabled.
    const struct {
        const char* name;
        ControlState state;
        std::optional<ColorToken> plainGround;
    } cases[] = {
        {"at rest", {}, std::nullopt},
        {"hovered", {.isHovered = true}, ColorToken::fillQuiet},
        {"pressed", {.isHovered = true, .isPressed = true}, ColorToken::surfaceSelected},
        {"disabled and hovered", {.isHovered = true, .isEnabled = false}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plain.ground(c.state), c.plainGround);
        EXPECT_EQ(highlighted.ground(c.state), ColorToken::surfaceSelected);
    }
}

// The missing-recipients friction has an empty title because it comes with no question. Both
// reminder trays share one title.
TEST(ComposerTrayLook, TitlesEachTray) {
    ComposerFixture f;
    const struct {
        const char* name;
        ComposerTray tray;
        std::string title;
    } cases[] = {
        {"suggestions", ComposerTray::suggestions(ComposerField::to), "Matching addresses"},
        {"a send check", ComposerTray::friction(SendFriction{SendFriction::EmptySubject{}}), "Send without a subject?"},
        {"a friction that is a field note", ComposerTray::friction(SendFriction{SendFriction::NoRecipients{}}), ""},
        {"thread reminder", ComposerTray::threadReminder(kComposerThread), "If no reply by"},
        {"from", ComposerTray::from(), "Send from"},
        {"send later", ComposerTray::sendLater(), "Send later"},
        {"remind me", ComposerTray::remindMe(), "If no reply by"},
        {"rewrite without writing help", ComposerTray::rewrite(), "Rewrite"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ComposerTrayLook::titleOf(*f.model, c.tray), c.title);
        // The look must carry the same title that titleOf gives on its own.
        EXPECT_EQ(ComposerTrayLook::of(*f.model, c.tray).title, c.title);
    }
    auto help = std::make_shared<ScriptedWritingHelpModel>();
    f.model->writingHelp.set(help);
    EXPECT_EQ(ComposerTrayLook::titleOf(*f.model, ComposerTray::rewrite()), "Rewrite");
    // The model object stays the same and only its step changes, so the new title shows that the
    // step is read at each call.
    help->openNotes({});
    EXPECT_EQ(ComposerTrayLook::titleOf(*f.model, ComposerTray::rewrite()), "Writing notes");
    EXPECT_TRUE(ComposerTrayLook::of(*f.model, ComposerTray::rewrite()).showsWritingHelp);
}

// A named suggestion shows its name with the address as detail; a nameless one shows the address
// as its title and nothing after it.
TEST(ComposerTrayLook, SuggestionsShowANamelessAddressOnceAndFollowTheHighlight) {
    ComposerFixture f;
    f.model->suggestions.set({{.name = "Ann Lee", .email = "ann@example.com"}, {.name = "", .email = "bo@example.com"}});
    f.model->trayHighlight.set(1);
    const auto look = ComposerTrayLook::of(*f.model, ComposerTray::suggestions(ComposerField::to));
    EXPECT_EQ(looksOf(look), (std::vector<ComposerOptionRowLook>{
                                 {.title = "Ann Lee", .detail = "ann@example.com", .key = "Enter"},
                                 {.title = "bo@example.com", .key = "Enter", .isHighlighted = true},
                             }));
    EXPECT_EQ(look.rows[0].look.accessibilityLabel(), "Ann Lee, ann@example.com");
    // Without a detail the label is the title alone, with no comma left hanging.
    EXPECT_EQ(look.rows[1].look.accessibilityLabel(), "bo@example.com");
    EXPECT_EQ(look.rows[1].id, "bo@example.com");
    EXPECT_EQ(look.rows[1].index, 1);
    EXPECT_TRUE(look.rows[1].hovers);
    // The first row has a key text like the others but is not highlighted, so its cap stays
    // hidden.
    EXPECT_FALSE(look.rows[0].look.showsKey());
    EXPECT_FALSE(look.takesAccessibilityFocus);
}

TEST(ComposerTrayLook, FromRowsNameTheSenderOrItsAccountsOwnAddress) {
    ComposerFixture f;
    f.model->accounts.set({{.id = "a1", .email = "me@example.com", .shortName = "Work"}});
    // One sender for each outcome: the account's own address in another letter case, an alias
    // without a name, and a sender with a name of its own.
    f.model->senders.set({
        {.accountID = "a1", .email = "ME@Example.com", .name = "", .isDefault = true},
        {.accountID = "a1", .email = "alias@example.com", .name = ""},
        {.accountID = "a1", .email = "named@example.com", .name = "Desk"},
    });
    EXPECT_TRUE(ComposerTrayLook::of(*f.model, ComposerTray::from()).rows.empty()) << "no session, no rows";

    f.openSession(composerDraft("d1"));
    const auto look = ComposerTrayLook::of(*f.model, ComposerTray::from());
    EXPECT_EQ(looksOf(look), (std::vector<ComposerOptionRowLook>{
                                 {.title = "ME@Example.com", .detail = "Work", .key = "Enter", .isHighlighted = true},
                                 {.title = "alias@example.com", .key = "Enter"},
                                 {.title = "named@example.com", .detail = "Desk", .key = "Enter"},
                             }));
    // The id holds the account and the address in lower case, while the title keeps the address as
    // it was written.
    EXPECT_EQ(look.rows[0].id, "a1 me@example.com");
}

// The two lines of a send check differ in all that drives them: confirm is highlighted and answers
// to Enter, back is not highlighted and answers to Esc.
TEST(ComposerTrayLook, TheSendCheckConfirmsByEnterAndGoesBackByEsc) {
    ComposerFixture f;
    const auto look = ComposerTrayLook::of(*f.model, ComposerTray::friction(SendFriction{SendFriction::MissingAttachment{"attached"}}));
    ASSERT_TRUE(look.check);
    EXPECT_EQ(look.check->detail, "Your mail says \u201cattached\u201d.");
    ASSERT_EQ(look.rows.size(), 2u);
    EXPECT_EQ(look.rows[0].look, (ComposerOptionRowLook{.title = "Send anyway", .key = "Enter", .isHighlighted = true}));
    EXPECT_EQ(look.rows[0].action, ComposerTrayLook::Action::confirm);
    EXPECT_EQ(look.rows[1].look, (ComposerOptionRowLook{.title = "Back to the draft", .key = "Esc", .alwaysShowsKey = true}));
    EXPECT_EQ(look.rows[1].action, ComposerTrayLook::Action::back);
    // The back line is not highlighted, so its cap shows only through alwaysShowsKey.
    EXPECT_TRUE(look.rows[1].look.showsKey());
    for (const TrayRow& row : look.rows) EXPECT_FALSE(row.hovers) << row.id;
    // The highlight is the model's; the confirm line stays the default whatever it says.
    f.model->trayHighlight.set(5);
    EXPECT_TRUE(ComposerTrayLook::of(*f.model, ComposerTray::friction(SendFriction{SendFriction::EmptySubject{}}))
                    .rows[0].look.isHighlighted);

    const auto none = ComposerTrayLook::of(*f.model, ComposerTray::friction(SendFriction{SendFriction::NoRecipients{}}));
    // A friction without a question leaves every field at its default: no title, no check and no
    // rows.
    EXPECT_EQ(none, ComposerTrayLook{});
}

TEST(ComposerTrayLook, TimeTraysHeadTheirFieldAndKeepTheirOwnFooters) {
    ComposerFixture f;
    f.openSession(composerDraft("d1"));
    // Turned on first, so that a tray without the switch can be told from a tray whose switch is
    // off.
    f.model->editDraft([](ComposeDraft& draft) { draft.asksForReadReceipt = true; });

    f.model->openTray(ComposerTray::sendLater());
    auto look = ComposerTrayLook::of(*f.model, ComposerTray::sendLater());
    EXPECT_FALSE(look.heading);
    EXPECT_TRUE(look.hasTimeField);
    EXPECT_EQ(look.note, std::string(ComposerWording::scheduleNote));
    // Tests that the optional is empty, not that its value is false: the draft does ask for a
    // receipt here.
    EXPECT_FALSE(look.asksForReadReceipt);
    EXPECT_FALSE(look.rows.empty());
    // One row for each option of the model, and opening the tray has put the highlight on the
    // first.
    EXPECT_EQ(look.rows.size(), f.model->timeOptions().size());
    EXPECT_TRUE(look.rows[0].look.isHighlighted);

    f.model->openTray(ComposerTray::remindMe());
    look = ComposerTrayLook::of(*f.model, ComposerTray::remindMe());
    EXPECT_EQ(look.heading, "If no reply by");
    EXPECT_FALSE(look.note);
    EXPECT_EQ(look.asksForReadReceipt, true);

    f.model->openTray(ComposerTray::threadReminder(kComposerThread));
    look = ComposerTrayLook::of(*f.model, ComposerTray::threadReminder(kComposerThread));
    EXPECT_EQ(look.heading, "If no reply by");
    // The session is still open and its draft still asks for a receipt, yet the thread's tray
    // shows no switch.
    EXPECT_FALSE(look.asksForReadReceipt);
}

TEST(ComposerTrayLook, TheRemindMeTrayHasNoReceiptSwitchWithoutASession) {
    ComposerFixture f;
    // The tray is set directly, with no session open, which leaves no draft to read the switch
    // from.
    f.model->tray.set(ComposerTray::remindMe());
    EXPECT_FALSE(ComposerTrayLook::of(*f.model, ComposerTray::remindMe()).asksForReadReceipt);
}

// The refusal and the rows exclude each other: text that names no time empties the list, and
// clearing the text brings the rows back without reopening the tray.
TEST(ComposerTrayLook, TextThatNamesNoTimeShowsTheRefusalUntilCleared) {
    ComposerFixture f;
    f.openSession(composerDraft("d1"));
    f.model->openTray(ComposerTray::sendLater());
    f.model->timeText.set("banana");
    auto look = ComposerTrayLook::of(*f.model, ComposerTray::sendLater());
    EXPECT_EQ(look.refusal, std::string(ComposerWording::timeNotUnderstood));
    EXPECT_TRUE(look.rows.empty());
    f.model->timeText.set("");
    look = ComposerTrayLook::of(*f.model, ComposerTray::sendLater());
    EXPECT_FALSE(look.refusal);
    EXPECT_FALSE(look.rows.empty());
}

}  // namespace velmo
