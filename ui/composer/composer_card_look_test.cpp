/*
 * Checks the composer card's look for each kind of draft and for the states that change its rows,
 * lines and buttons. A test sets up a draft or the model, opens the session in a fixture and reads
 * the result of `ComposerCardLook::of`. States such as a running send or a failure are set
 * directly on the model, so nothing is really sent. The look doesn't follow the model, which is
 * why it is taken again after each change.
 */
#include "ui/composer/composer_card_look.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "ui/composer/composer_model_fixture.hpp"
#include "ui/composer/composer_wording.hpp"

namespace velmo {
namespace {

using SendingLineKind = ComposerCardLook::SendingLine::Kind;

TEST(ComposerCardLook, ShowsTheRowsOfEachKind) {
    const struct {
        const char* name;
        DraftKind kind;
        std::optional<std::string> title;
        std::string accessibleName;
        bool showsSubject;
        std::string placeholder;
        std::optional<std::string> quote;
        double fieldsTop;
    } cases[] = {
        {"new mail", DraftKind::new_, "New mail", "New mail", true, "Write your mail", std::nullopt, 0},
        {"reply", DraftKind::reply, std::nullopt, "Reply", false, "Write a reply", "Quotes the mail from Ann.", 8},
        {"forward", DraftKind::forward, std::nullopt, "Forward", true, "Add a note", std::nullopt, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each kind, so no session or state carries over from the case before.
        ComposerFixture f;
        ComposeDraft draft = composerDraftOfKind("d1", c.kind);
        // Only a reply says whom it quotes.
        draft.quotedSender = "Ann";
        // The sender was set for all three kinds, so the missing quote line for a new mail and a
        // forward shows that the kind decides and not an empty field.
        f.openSession(draft);
        const ComposerCardLook look = ComposerCardLook::of(*f.model, *f.model->session.get());
        EXPECT_EQ(look.title, c.title);
        EXPECT_EQ(look.accessibleName, c.accessibleName);
        EXPECT_EQ(look.showsSubject, c.showsSubject);
        EXPECT_EQ(look.bodyPlaceholder, c.placeholder);
        EXPECT_TRUE(look.showsPlaceholder);
        EXPECT_EQ(look.quoteLine, c.quote);
        EXPECT_EQ(look.fieldsTop, c.fieldsTop);
    }
}

TEST(ComposerCardLook, OffersAFromRowOnlyWithAChoice) {
    ComposerFixture f;
    // Two accounts with one address each: a choice for a new mail, but none for a reply, which
    // stays within its own account.
    f.model->accounts.set({AccountSummary{.id = "a1", .email = "ann@x.de"}, AccountSummary{.id = "a2", .email = "ann@y.de"}});
    ComposeDraft reply = composerDraftOfKind("d1", DraftKind::reply);
    f.openSession(reply);
    EXPECT_FALSE(ComposerCardLook::of(*f.model, *f.model->session.get()).showsFrom)
        << "a reply chooses only among its own account's addresses";

    f.openSession(composerDraftOfKind("d1", DraftKind::new_));
    ComposerCardLook look = ComposerCardLook::of(*f.model, *f.model->session.get());
    EXPECT_TRUE(look.showsFrom) << "a new mail may go from any account";
    EXPECT_EQ(look.fromAddress, "ann@x.de");
    EXPECT_EQ(look.fromLabel, "From ann@x.de, change address");

    // The new mail is still open and only the accounts have changed. The number of choices is
    // worked out afresh for each look, so the row goes without the session being opened again.
    f.model->accounts.set({AccountSummary{.id = "a1", .email = "ann@x.de"}});
    EXPECT_FALSE(ComposerCardLook::of(*f.model, *f.model->session.get()).showsFrom) << "one address needs no choice";
}

TEST(ComposerCardLook, OffersCcAndBccWhileTheirRowsAreHidden) {
    ComposerFixture f;
    f.openSession(composerDraftOfKind("d1", DraftKind::new_));
    // Shows the Bcc row alone, so one look covers both sides: Cc is hidden and offered, Bcc is
    // shown and no longer offered.
    f.model->showBcc();
    ComposerCardLook look = ComposerCardLook::of(*f.model, *f.model->session.get());
    EXPECT_TRUE(look.offersCc);
    EXPECT_FALSE(look.offersBcc);
    EXPECT_TRUE(look.showsBcc);

    // A send in progress ends editing. The Cc row is still hidden, so the offer goes because of
    // the editing state alone.
    f.model->sendState.set(ComposerSendState::sending());
    look = ComposerCardLook::of(*f.model, *f.model->session.get());
    EXPECT_FALSE(look.offersCc) << "nothing is offered while the mail is on its way";
    EXPECT_FALSE(look.isEditing);
}

TEST(ComposerCardLook, ListsTheSendingLinesInOrder) {
    ComposerFixture f;
    ComposeDraft draft = composerDraftOfKind("d1", DraftKind::new_);
    const auto now = f.time.clock()();
    draft.scheduledFor = now + std::chrono::hours(2);
    draft.remindAt = now + std::chrono::hours(50);
    draft.asksForReadReceipt = true;
    f.openSession(draft);
    ComposerCardLook look = ComposerCardLook::of(*f.model, *f.model->session.get());
    // Stops the test on a wrong count, since the checks below index into the list.
    ASSERT_EQ(look.sendingLines.size(), 3u);
    EXPECT_EQ(look.sendingLines[0].kind, SendingLineKind::schedule);
    // The time's wording is taken from the model rather than spelled out, so this checks the
    // sentence around it and not how a time is written.
    EXPECT_EQ(look.sendingLines[0].text, "Scheduled for " + f.model->timeWording(*draft.scheduledFor));
    EXPECT_EQ(look.sendingLines[0].button, "Cancel schedule");
    EXPECT_EQ(look.sendingLines[1].kind, SendingLineKind::reminder);
    EXPECT_EQ(look.sendingLines[1].text, "Reminds you " + f.model->timeWording(*draft.remindAt) + " if nobody replies.");
    EXPECT_TRUE(look.sendingLines[1].isNote());
    EXPECT_EQ(look.sendingLines[1].button, std::nullopt);
    EXPECT_EQ(look.sendingLines[2].text, "Asks for a read receipt");
    EXPECT_EQ(look.sendingLines[2].button, "Remove");
    // The spoken name differs from the title because "Remove" alone doesn't tell a listener what
    // is removed.
    EXPECT_EQ(look.sendingLines[2].buttonLabel, "Don\u2019t ask for a read receipt");

    f.model->sendState.set(ComposerSendState::sending());
    look = ComposerCardLook::of(*f.model, *f.model->session.get());
    ASSERT_EQ(look.sendingLines.size(), 3u);
    // All three lines remain during a send, as they still say how the mail goes. Only their
    // buttons are gone.
    for (const auto& line : look.sendingLines) EXPECT_EQ(line.button, std::nullopt) << line.text;
}

TEST(ComposerCardLook, CarriesTheFailureAndTheFilesNote) {
    ComposerFixture f;
    ComposeDraft draft = composerDraftOfKind("d1", DraftKind::new_);
    draft.body = "Hi";
    // At 400,000,000 bytes the file is large enough for the model to have something to say about
    // the limit.
    draft.attachments = {ComposeAttachment{.id = "f1", .filename = "big.mov", .size = 400'000'000}};
    f.openSession(draft);
    f.model->sendFailure.set("Couldn\u2019t send. Your draft is saved.");
    const ComposerCardLook look = ComposerCardLook::of(*f.model, *f.model->session.get());
    EXPECT_FALSE(look.showsPlaceholder);
    EXPECT_EQ(look.sendFailure, "Couldn\u2019t send. Your draft is saved.");
    // Needed before the comparison below: two empty optionals would be equal, and the test would
    // pass without any note.
    ASSERT_TRUE(look.attachmentNote);
    EXPECT_EQ(look.attachmentNote, f.model->attachmentLimitText());
}

}  // namespace
}  // namespace velmo
