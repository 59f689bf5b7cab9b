/*
 * Drives a composer model through its public calls and checks the draft, inputs, tray, focus
 * requests and back end calls that result. Most tests build a fresh fixture, open a session on a
 * draft, act on the model and then read its observable values. Work the model queues only happens
 * when the test calls f.main.runUntilIdle(), and answers held back through f.back->delays only
 * arrive once f.time.advance() passes the delay, so the order of these calls is part of what is
 * tested. The scripted back end records saves, lookups and attachment calls, which lets a test
 * prove that something was not asked for. One test also runs the Python interpreter to compare
 * address parsing.
 */
#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/process/python_tool.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/composer/composer_model_fixture.hpp"
#include "ui/composer/composer_wording.hpp"
#include "ui/feedback/feedback.hpp"
#include "ui/writinghelp/scripted_writing_help_model_fixture.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using Field = ComposerModel::Field;
using Tray = ComposerModel::Tray;

// Takes the address first and the name second, the reverse of the struct's own member order, so
// that an unnamed recipient needs one argument.
Participant addressee(std::string email, std::string name = "") { return {.name = std::move(name), .email = std::move(email)}; }

// Keeps the moments the composer plays.
class ComposerStepSounds final : public FeedbackSoundPlaying {
public:
    void prepare() override {}
    void play(FeedbackMoment moment) override { played.push_back(moment); }
    // In play order; a test reads it through the shared pointer it keeps after handing the same
    // object to Feedback.
    std::vector<FeedbackMoment> played;
};

// Puts ICU's default locale, the user's locale, back when the test ends.
struct UserLocale {
    // Initialised before the constructor's body runs, so it holds the locale from before
    // setDefault replaces it.
    icu::Locale previous = icu::Locale::getDefault();
    explicit UserLocale(const char* name) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(name), status);
    }
    // ICU's default is shared by the whole process, so without this the German locale would leak
    // into whichever test runs next.
    ~UserLocale() {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(previous, status);
    }
    // A copy would restore the locale a second time, when it went out of scope.
    UserLocale(const UserLocale&) = delete;
    UserLocale& operator=(const UserLocale&) = delete;
};

TEST(ComposerFields, TypedTextBecomesRecipientsAtEachSeparator) {
    const struct {
        const char* name;
        std::string typed;
        std::vector<Participant> added;
        std::string left;
    } cases[] = {
        {"name in quotes and address in brackets, spaces around", "  \"Ann Lee\" <ann@x.de>  ,",
         {addressee("ann@x.de", "Ann Lee")}, ""},
        {"an unclosed bracket keeps the text after the last separator typed", "a@x.de, Ann <ann@x.de, bo@y.de",
         {addressee("a@x.de")}, "Ann <ann@x.de, bo@y.de"},
        {"an unclosed quote keeps its separators typed", "\"Doe, John", {}, "\"Doe, John"},
        {"a comma in quotes stays in the name", "\"Doe, John\" <john@example.com>, ann@x.de",
         {addressee("john@example.com", "Doe, John")}, "ann@x.de"},
        {"a semicolon and a line break in quotes stay in the name", "\"Doe; J\nJohn\" <j@x.de>;",
         {addressee("j@x.de", "Doe; J\nJohn")}, ""},
        {"an escaped quote does not end the quoted name", "\"a \\\" b, c\" <q@x.de>,",
         {addressee("q@x.de", "a \\\" b, c")}, ""},
        {"a separator in brackets stays in the address", "<odd,addr@x.de>, c@z.de",
         {addressee("odd,addr@x.de")}, "c@z.de"},
        {"a separator in a comment stays in the name", "Ann (work, home) <ann@x.de>, b",
         {addressee("ann@x.de", "Ann (work, home)")}, "b"},
        {"a closing bracket alone is plain text", "a> b@y.de, c", {addressee("a> b@y.de")}, "c"},
        {"text after the closing bracket is ignored", "Ann <ann@x.de> later;", {addressee("ann@x.de", "Ann")}, ""},
        {"a pasted list keeps its last word typed", "a@x.de, b@y.de; par", {addressee("a@x.de"), addressee("b@y.de")}, "par"},
        {"text ending in a separator leaves nothing typed", "a@x.de\tb@y.de\n", {addressee("a@x.de"), addressee("b@y.de")}, ""},
        {"a lone separator adds nothing", ",", {}, ""},
        {"blank pieces add nothing", " ,\r ;  ", {}, ""},
        {"no separator keeps the text as typed", " ann ", {}, " ann "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, so recipients added by one do not count as already present
        // in the next.
        ComposerFixture f;
        f.openSession(composerDraft("d1"));
        f.model->setInput(c.typed, Field::to);
        EXPECT_EQ(f.draft().to, c.added);
        EXPECT_EQ(f.model->input(Field::to), c.left);
    }
}

// In "a> Ann <ann" the closing bracket stands at index 1 and the opening one at index 7, so no
// bracketed address lies between them. The whole text then becomes the address and the name stays
// empty.
TEST(ComposerFields, ACommittedBracketClosedBeforeTheLastOpeningOneIsAllAddress) {
    ComposerFixture f;
    f.openSession(composerDraft("d1"));
    f.model->setInput("a> Ann <ann", Field::to);
    f.model->commitInput(Field::to);
    EXPECT_EQ(f.draft().to, std::vector<Participant>{addressee("a> Ann <ann")});
}

// Pasted lists read as Python's email package reads an address header (its empty entries, which a
// semicolon outside a group leaves, dropped): every address the paste holds, each once, in order.
// Its strict mode, where the interpreter has one, refuses whole lists it finds ambiguous (a
// semicolon, a line break, a comment); the reading it refuses is the RFC's, which is compared.
TEST(ComposerFields, PastedListsGiveTheAddressesPythonsParserReads) {
    // The lengths sent below are bytes, while the program slices decoded characters. The two agree
    // only for ASCII, so a text with other characters needs a different framing.
    const std::vector<std::string> pasted{
        "\"Doe, John\" <john@example.com>",
        "\"Doe, John\" <john@example.com>, ann@x.de",
        "\"Doe; John\" <john@example.com>; Ann Lee <ann@x.de>",
        "ann@x.de\nbo@y.de\r\ncy@z.de",
        "\"Lee,\nAnn\" <ann@x.de>,\n\"Bo; B\" <bo@y.de>",
        "Ann (work, home) <ann@x.de>, \"Cy, C (x)\" <cy@z.de>",
        "ann@x.de,, ;bo@y.de",
        "<bo@y.de>, \"\" <cy@z.de>",
    };
    std::string input;
    // Each text goes out as its length, a line feed and then the text itself. The length is needed
    // because the texts contain line breaks of their own, so no line break could mark where one
    // ends.
    for (const auto& text : pasted) input += std::to_string(text.size()) + "\n" + text;
    // Reads the raw bytes of stdin, so "\r\n" is not turned into "\n" and the lengths stay right.
    // An interpreter whose getaddresses has no strict argument raises TypeError, and the call is
    // repeated without it. Pairs with neither name nor address are dropped before the result is
    // printed as one JSON array, with one entry for each text.
    const std::string program =
        "import json, sys\n"
        "from email.utils import getaddresses\n"
        "data = sys.stdin.buffer.read().decode('utf-8')\n"
        "out = []\n"
        "while data:\n"
        "    size, _, data = data.partition('\\n')\n"
        "    text, data = data[:int(size)], data[int(size):]\n"
        "    try:\n"
        "        pairs = getaddresses([text], strict=False)\n"
        "    except TypeError:\n"
        "        pairs = getaddresses([text])\n"
        "    out.append([[n, a] for n, a in pairs if n or a])\n"
        "print(json.dumps(out))\n";
    const auto python = pythonProgram();
    ASSERT_TRUE(python.has_value()) << "python3 is not installed (scripts/setup installs it)";
    const auto result = runTool(*python, {"-c", program}, input);
    // The output is attached so that a Python error shows up in the failure; parsing it as JSON
    // would otherwise throw first.
    ASSERT_EQ(result.exitStatus, 0) << result.output;
    const auto expected = nlohmann::json::parse(result.output);
    // Must hold before the loop, which indexes expected by the position in pasted.
    ASSERT_EQ(expected.size(), pasted.size()) << result.output;
    for (std::size_t index = 0; index < pasted.size(); ++index) {
        SCOPED_TRACE(pasted[index]);
        ComposerFixture f;
        f.openSession(composerDraft("d1"));
        f.model->setInput(pasted[index], Field::to);
        f.model->commitInput(Field::to);
        std::vector<Participant> read;
        // Python gives name then address, and addressee takes them the other way round.
        for (const auto& pair : expected[index]) read.push_back(addressee(pair[1].get<std::string>(), pair[0].get<std::string>()));
        EXPECT_EQ(f.draft().to, read);
        EXPECT_EQ(f.model->input(Field::to), "");
    }
}

TEST(ComposerFields, EachPastedRecipientIsItsOwnEdit) {
    ComposerFixture f;
    f.openSession(composerDraft("d1"));
    // Keeps the first save unfinished while the second recipient is added.
    f.back->delays["save"] = 1s;
    f.model->setInput("a@x.de, b@y.de; par", Field::to);
    f.main.runUntilIdle();
    // Two saves of one second each run one after the other, so two seconds let both finish.
    f.time.advance(2s);

    // The first edit's save was in flight when the second came, which asked for one more.
    ASSERT_EQ(f.back->saved.size(), 2U);
    // The first save holds only the first address. Were the paste a single edit, both addresses
    // would already be in it.
    EXPECT_EQ(f.back->saved[0].to, std::vector<Participant>{addressee("a@x.de")});
    EXPECT_EQ(f.back->saved[1].to, (std::vector<Participant>{addressee("a@x.de"), addressee("b@y.de")}));
}

TEST(ComposerFields, CommittingReadsTheTypedRecipientAndLeavesBlankTextAlone) {
    ComposerFixture f;
    f.openSession(composerDraft("d1"));
    // Blank text has no recipient in it, so committing neither adds one nor clears the spaces.
    f.model->setInput("   ", Field::cc);
    f.model->commitInput(Field::cc);
    EXPECT_EQ(f.model->input(Field::cc), "   ");
    EXPECT_TRUE(f.draft().cc.empty());

    f.model->setInput(" \"Bo\" <bo@y.de> ", Field::cc);
    // Opened by hand on the same field, to show that a commit also closes the rows belonging to
    // it.
    f.model->tray.set(Tray::suggestions(Field::cc));
    f.model->commitInput(Field::cc);
    EXPECT_EQ(f.draft().cc, std::vector<Participant>{addressee("bo@y.de", "Bo")});
    EXPECT_EQ(f.model->input(Field::cc), "");
    EXPECT_EQ(f.model->tray.get(), std::nullopt);

    // While a send runs the typed text is emptied but adds nobody.
    f.model->setInput("cy@z.de", Field::cc);
    f.model->sendState.set(ComposerModel::SendState::sending());
    f.model->commitInput(Field::cc);
    EXPECT_EQ(f.model->input(Field::cc), "");
    // Still only Bo from the commit above.
    EXPECT_EQ(f.draft().cc.size(), 1U);
}

TEST(ComposerFields, AnAddressAlreadyInTheDraftChangesNothing) {
    ComposerFixture f;
    ComposeDraft draft = composerDraft("d1");
    draft.to = {addressee("Ann@X.de", "Ann")};
    draft.cc = {addressee("bo@y.de"), addressee("cy@z.de")};
    f.openSession(draft);
    f.model->sendFailure.set("Couldn’t send");
    f.model->fieldNote.set(ComposerModel::FieldNote{.field = Field::cc, .text = "note"});
    f.model->setInput("typed", Field::bcc);
    // Created after the setup, so the writes that opened the session are not counted.
    WriteCounter sessionWrites(f.model->session);

    f.model->addRecipient(addressee("ann@x.DE"), Field::bcc);
    // Index 5 is past the two Cc recipients, and the subject in the next call holds no recipients
    // at all; both are ignored.
    f.model->removeRecipient(5, Field::cc);
    f.model->removeRecipient(0, Field::subject);
    f.model->removeLastRecipient(Field::bcc);  // text is typed there
    f.main.runUntilIdle();

    EXPECT_EQ(f.draft(), draft);
    EXPECT_EQ(sessionWrites.count, 0);
    EXPECT_TRUE(f.back->saved.empty());
    EXPECT_EQ(f.model->sendFailure.get(), "Couldn’t send");
    EXPECT_TRUE(f.model->fieldNote.get());

    // Backspace in the empty Cc field takes its last recipient and the field's note.
    f.model->removeLastRecipient(Field::cc);
    f.main.runUntilIdle();
    EXPECT_EQ(f.draft().cc, std::vector<Participant>{addressee("bo@y.de")});
    EXPECT_EQ(f.model->fieldNote.get(), std::nullopt);
    EXPECT_EQ(f.model->sendFailure.get(), std::nullopt);
    // One save in total, since the four calls before it asked for none.
    ASSERT_EQ(f.back->saved.size(), 1U);
    EXPECT_EQ(f.back->saved[0].cc, f.draft().cc);
}

TEST(ComposerFields, TheDraftEditStepStoresOnlyRealChangesAndOnlyWhileEditing) {
    ComposerFixture f;
    f.openSession(composerDraft("d1", std::nullopt, "Hi"));
    // The undo is valid only while the body equals its after text, here "Hi".
    f.model->rewriteUndo.set(RewriteUndo{.before = "hi", .after = "Hi"});
    WriteCounter sessionWrites(f.model->session);

    // The same text again is not an edit: the session is not written, no save is asked for by it
    // and the rewrite can still be undone.
    f.model->setBody("Hi");
    EXPECT_EQ(sessionWrites.count, 0);
    EXPECT_TRUE(f.model->rewriteUndo.get());

    // Inserting counts characters, not bytes: "é" and the flag are one each.
    f.model->setBody("é🇩🇪!");
    // Position 2 lies after "é" (0) and the flag (1), hence before "!". Counted in bytes it would
    // fall right after "é", which takes two, and counted in code points it would split the flag,
    // which is made of two.
    f.model->insertIntoBody("x", 2);
    EXPECT_EQ(f.draft().body, "é🇩🇪x!");
    EXPECT_EQ(f.model->rewriteUndo.get(), std::nullopt);  // the body no longer is the rewrite's
    f.model->setSubject("Plans");
    EXPECT_EQ(f.draft().subject, "Plans");

    f.model->sendState.set(ComposerModel::SendState::sending());
    EXPECT_FALSE(f.model->isEditing());
    f.model->setSubject("Other");
    // The general edit step is refused during a send just like the setters, so a caller cannot get
    // round the rule by passing its own change.
    f.model->editDraft([](ComposeDraft& draft) { draft.asksForReadReceipt = true; });
    EXPECT_EQ(f.draft().subject, "Plans");
    EXPECT_FALSE(f.draft().asksForReadReceipt);

    // The draft belongs to its send now: the save asked for while the first was in flight is not
    // made, since it would land after the back end took the draft.
    f.main.runUntilIdle();
    ASSERT_EQ(f.back->saved.size(), 1U);
    EXPECT_FALSE(f.model->needsSave.get());
}

// Gives the user two addresses, the account's own and an alias sender, and the draft one recipient
// in To and one in Bcc. Accounts and senders are set before the session opens.
struct SuggestionFixture : ComposerFixture {
    SuggestionFixture() {
        model->accounts.set({AccountSummary{.id = "a1", .email = "me@a.de"}});
        model->senders.set({ComposeSender{.accountID = "a1", .email = "Alias@a.de", .isDefault = true}});
        ComposeDraft draft = composerDraft("d1");
        draft.to = {addressee("Bo@y.de", "Bo")};
        draft.bcc = {addressee("cy@z.de")};
        openSession(draft);
    }
};

TEST(ComposerFields, SuggestionsLeaveOutTheDraftsAndTheUsersOwnAddresses) {
    SuggestionFixture f;
    f.back->recipientAnswer = {addressee("ann@x.de", "Ann"), addressee("anna@x.de")};
    f.model->setInput(" an", Field::cc);
    f.main.runUntilIdle();

    ASSERT_EQ(f.back->recipientQueries.size(), 1U);
    // The leading space is trimmed from the query. The addresses to leave out are the draft's
    // recipients, then the account's, then the sender's, spelled as they are stored.
    EXPECT_EQ(f.back->recipientQueries[0],
              (ScriptedMailComposing::RecipientQuery{"an", {"Bo@y.de", "cy@z.de", "me@a.de", "Alias@a.de"}, 5}));
    EXPECT_EQ(f.model->suggestions.get(), f.back->recipientAnswer);
    EXPECT_EQ(f.model->tray.get(), Tray::suggestions(Field::cc));

    // Choosing the second row adds it, empties the field and gives it the focus back.
    f.model->moveHighlight(1);
    f.model->choose();
    EXPECT_EQ(f.draft().cc, std::vector<Participant>{addressee("anna@x.de")});
    EXPECT_EQ(f.model->input(Field::cc), "");
    EXPECT_EQ(f.model->tray.get(), std::nullopt);
    EXPECT_EQ(f.model->focusRequest.get()->field, Field::cc);

    // Emptying the field asks for nothing and empties the rows.
    f.model->setInput("  ", Field::cc);
    f.main.runUntilIdle();
    // Still the one query from before: blank text is not looked up.
    EXPECT_EQ(f.back->recipientQueries.size(), 1U);
    EXPECT_TRUE(f.model->suggestions.get().empty());
}

TEST(ComposerFields, AnEmptyAnswerClosesOnlyThatFieldsSuggestions) {
    SuggestionFixture f;
    f.model->tray.set(Tray::suggestions(Field::cc));
    // No answer is scripted, so the lookup for To comes back empty while the rows on screen belong
    // to Cc. They must stay open.
    f.model->setInput("zz", Field::to);
    f.main.runUntilIdle();
    EXPECT_EQ(f.model->tray.get(), Tray::suggestions(Field::cc));

    // Now the open rows belong to the field whose lookup is empty, so they close.
    f.model->tray.set(Tray::suggestions(Field::to));
    f.model->setInput("zzz", Field::to);
    f.main.runUntilIdle();
    EXPECT_EQ(f.model->tray.get(), std::nullopt);
}

TEST(ComposerFields, AnAnswerForOlderTextIsNeverShown) {
    SuggestionFixture f;
    // Both texts are entered before the clock moves, so the first lookup is still unanswered when
    // the second text replaces it.
    f.back->delays["recipients"] = 1s;
    // Declared before the subscription, so it outlives the callback that writes to it. It records
    // each change and not just the last one, which would catch an old answer shown for a moment.
    std::vector<std::vector<Participant>> shown;
    const Subscription watching =
        f.model->suggestions.subscribe([&] { shown.push_back(f.model->suggestions.get()); });

    f.back->recipientAnswer = {addressee("an@x.de")};
    f.model->setInput("an", Field::to);
    f.main.runUntilIdle();
    f.back->recipientAnswer = {addressee("ann@x.de")};
    f.model->setInput("ann", Field::to);
    f.main.runUntilIdle();
    f.time.advance(1s);
    EXPECT_EQ(shown, std::vector<std::vector<Participant>>{{addressee("ann@x.de")}});

    // Committing a field whose rows are not shown leaves its lookup running; the answer then finds
    // the field emptied and is dropped.
    f.back->recipientAnswer = {addressee("annie@x.de")};
    f.model->setInput("anni", Field::cc);
    f.main.runUntilIdle();
    f.model->commitInput(Field::cc);
    f.time.advance(1s);
    // The late answer for "anni" was not published, and the tray is still the one the answer for
    // "ann" opened on To.
    EXPECT_EQ(shown.size(), 1U);
    EXPECT_EQ(f.model->tray.get(), Tray::suggestions(Field::to));
}

TEST(ComposerFields, TheFromChoicesFollowTheDraftsAccount) {
    ComposerFixture f;
    f.model->accounts.set({AccountSummary{.id = "a1", .email = "me@a.de"}, AccountSummary{.id = "a2", .email = "me@b.de"}});
    const ComposeSender own2{.accountID = "a2", .email = "me@b.de", .name = "", .isDefault = true};
    // An account without sender entries offers its own address, unnamed, as its default.
    EXPECT_EQ(f.model->sendersForAccount("a2"), std::vector<ComposeSender>{own2});
    // An account that is not known has no address to fall back on, so the list is empty.
    EXPECT_TRUE(f.model->sendersForAccount("a9").empty());

    const ComposeSender work{.accountID = "a1", .email = "me@a.de", .name = "Me", .isDefault = true};
    const ComposeSender alias{.accountID = "a1", .email = "Team@a.de", .name = "Team"};
    f.model->senders.set({work, alias});

    // A reply in a thread is limited to the senders of its own account, while a new mail may go
    // out from any of the accounts. The second account has no sender entry and joins the new
    // mail's list with its own address.
    ComposeDraft reply = composerDraft("r1", kComposerThread);
    EXPECT_EQ(f.model->senderChoices(reply), (std::vector<ComposeSender>{work, alias}));
    ComposeDraft mail = composerDraft("n1");
    EXPECT_EQ(f.model->senderChoices(mail), (std::vector<ComposeSender>{work, alias, own2}));
    mail.from = "team@A.de";
    EXPECT_EQ(f.model->currentSender(mail), alias);
    mail.from = "gone@a.de";
    EXPECT_EQ(f.model->currentSender(mail), work);

    // Two choices or more open the tray on the current one.
    mail.from = "team@A.de";
    f.openSession(mail);
    f.model->openFromTray();
    EXPECT_EQ(f.model->tray.get(), Tray::from());
    // The alias is second in the list of work, alias and own2, so its index is 1.
    EXPECT_EQ(f.model->trayHighlight.get(), 1);

    // One choice opens nothing.
    f.model->tray.set(std::nullopt);
    f.model->accounts.set({AccountSummary{.id = "a2", .email = "me@b.de"}});
    f.model->senders.set({});
    ComposeDraft single = composerDraft("n2");
    single.accountID = "a2";
    f.openSession(single);
    f.model->openFromTray();
    EXPECT_EQ(f.model->tray.get(), std::nullopt);
}

// The order is To, then Cc and Bcc where shown, the subject for a new mail, and the body. Starting
// from a field that is itself hidden leads to the body. Only the body gets a cursor: 8 is the end
// of "Hi thère", before the blank line and the signature, counted in characters, since "è" takes
// two bytes and a byte count would give 9.
TEST(ComposerFields, ReturnCommitsTypedTextOrMovesToTheNextShownField) {
    const struct {
        const char* name;
        ComposeDraft::Kind kind;
        bool showsCc;
        bool showsBcc;
        Field from;
        Field next;
        std::optional<int> cursor;
    } cases[] = {
        {"a reply skips hidden rows and its subject", ComposeDraft::Kind::reply, false, false, Field::to, Field::body, 8},
        {"a new mail goes on to its subject", ComposeDraft::Kind::new_, false, false, Field::to, Field::subject, {}},
        {"a shown Cc is next", ComposeDraft::Kind::new_, true, false, Field::to, Field::cc, {}},
        {"a hidden Bcc goes to the body", ComposeDraft::Kind::new_, false, false, Field::bcc, Field::body, 8},
        {"the body stays the body", ComposeDraft::Kind::new_, false, false, Field::body, Field::body, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ComposerFixture f;
        ComposeDraft draft = composerDraft("d1", std::nullopt, "Hi thère\n\n-- \nAnn");
        // Set after composerDraft, so each case decides whether the subject counts as a stop.
        draft.kind = c.kind;
        f.openSession(draft);
        // The session is an optional that the lambda dereferences, so openSession has to come
        // first.
        f.model->session.edit([&](auto& open) {
            open->showsCc = c.showsCc;
            open->showsBcc = c.showsBcc;
        });
        f.model->advanceFocus(c.from);
        // Stops the test if no request was made, since the next lines dereference it.
        ASSERT_TRUE(f.model->focusRequest.get());
        EXPECT_EQ(f.model->focusRequest.get()->field, c.next);
        EXPECT_EQ(f.model->focusRequest.get()->cursor, c.cursor);
    }

    // With text typed the text is committed and the focus stays where it is.
    ComposerFixture f;
    f.openSession(composerDraft("d1"));
    f.model->setInput("ann@x.de", Field::to);
    f.model->advanceFocus(Field::to);
    EXPECT_EQ(f.draft().to, std::vector<Participant>{addressee("ann@x.de")});
    EXPECT_EQ(f.model->focusRequest.get(), std::nullopt);
}

TEST(ComposerFields, FocusRequestsAreNumberedAndOnlyKeyboardTraysGiveTheBodyBack) {
    ComposerFixture f;
    f.openSession(composerDraft("d1", std::nullopt, "Hello"));
    f.model->requestFocus(Field::body, 3);
    // The same field and cursor again still raise the serial, from 1 to 2. Without the number the
    // two requests would compare equal and the second could not be told from the first.
    f.model->requestFocus(Field::body, 3);
    EXPECT_EQ(f.model->focusRequest.get(), (ComposerModel::FocusRequest{Field::body, 3, 2}));
    EXPECT_EQ(f.model->focusSerial.get(), 2);

    f.model->tray.set(Tray::suggestions(Field::to));
    // Suggestions open while the user types in a recipient field, so closing them makes no focus
    // request and the serial stays at 2.
    f.model->closeTray();
    EXPECT_EQ(f.model->focusSerial.get(), 2);

    f.model->openSendLater();
    f.model->closeTray();
    // Closing this tray asks for the body with the cursor at 5, the end of "Hello", as request 3.
    EXPECT_EQ(f.model->focusRequest.get(), (ComposerModel::FocusRequest{Field::body, 5, 3}));

    // Showing Cc opens its row and asks for it; without a session only the request is made.
    f.model->showCc();
    EXPECT_TRUE(f.model->session.get()->showsCc);
    EXPECT_EQ(f.model->focusRequest.get()->field, Field::cc);
    f.model->session.set(std::nullopt);
    f.model->showBcc();
    // Showing Cc was request 4, so this one is 5. With no session there is no row to open, yet the
    // request still goes out.
    EXPECT_EQ(f.model->focusRequest.get(), (ComposerModel::FocusRequest{Field::bcc, std::nullopt, 5}));
}

TEST(ComposerFields, OpeningATrayCommitsTheTypedRecipientsAndStartsAtTheFirstRow) {
    ComposerFixture f;
    f.openSession(composerDraft("d1"));
    // Text waits in two fields at once, to show that opening a tray commits them all and not just
    // one.
    f.model->setInput("ann@x.de", Field::to);
    f.model->setInput("bo@y.de", Field::bcc);
    // Leftovers of an earlier tray: opening one must clear the typed time and move the highlight
    // back to the first row.
    f.model->timeText.set("fri");
    f.model->trayHighlight.set(2);
    f.model->openRemindMe();
    EXPECT_EQ(f.draft().to, std::vector<Participant>{addressee("ann@x.de")});
    EXPECT_EQ(f.draft().bcc, std::vector<Participant>{addressee("bo@y.de")});
    EXPECT_EQ(f.model->timeText.get(), "");
    EXPECT_EQ(f.model->tray.get(), Tray::remindMe());
    EXPECT_EQ(f.model->trayHighlight.get(), 0);

    // Not while a send runs.
    f.model->tray.set(std::nullopt);
    f.model->sendState.set(ComposerModel::SendState::sending());
    f.model->openSendLater();
    EXPECT_EQ(f.model->tray.get(), std::nullopt);
}

TEST(ComposerFields, TheHighlightStaysWithinTheRowsAndStepsAudibly) {
    ComposerFixture f;
    auto sounds = std::make_shared<ComposerStepSounds>();
    // The sounds object is shared with the test, which reads the moments played.
    f.model->feedback = std::make_shared<Feedback>(
        sounds, std::make_shared<NoHaptics>(), [] { return FeedbackInput::keyboard; }, [] { return true; },
        [] { return false; });
    f.openSession(composerDraft("d1"));
    f.model->suggestions.set({addressee("a@x.de"), addressee("b@x.de"), addressee("c@x.de")});
    f.model->tray.set(Tray::suggestions(Field::to));

    // Five steps are cut to the last of three rows, index 2, and make one sound. The next step
    // cannot move the highlight, so it stays silent.
    f.model->moveHighlight(5);
    EXPECT_EQ(f.model->trayHighlight.get(), 2);
    f.model->moveHighlight(1);
    EXPECT_EQ(f.model->trayHighlight.get(), 2);
    EXPECT_EQ(sounds->played, std::vector<FeedbackMoment>{FeedbackMoment::step});

    f.model->setHighlight(0);
    f.model->setHighlight(3);
    f.model->setHighlight(-1);
    EXPECT_EQ(f.model->trayHighlight.get(), 0);
    // Setting the highlight directly makes no sound, even when it moves from 2 to 0; only
    // moveHighlight is heard.
    EXPECT_EQ(sounds->played.size(), 1U);

    f.model->choose(3);  // out of range
    EXPECT_TRUE(f.draft().to.empty());
    EXPECT_EQ(f.model->tray.get(), Tray::suggestions(Field::to));
}

TEST(ComposerFields, TheLimitTextNamesBothSizesInTheUsersLocale) {
    // Set before the fixture is built, and restored after it is destroyed because locals are
    // destroyed in reverse order.
    const UserLocale german("de_DE");
    ComposerFixture f;
    f.back->sendLimits = {.maxAttachmentBytes = 2'500'000, .maxMessageBytes = 10'000'000};
    ComposeDraft draft = composerDraft("d1", std::nullopt, "Hi");
    EXPECT_EQ(f.model->attachmentLimitText(), std::nullopt);  // no session
    draft.attachments = {{.id = "f1", .filename = "a.pdf", .size = 1'200'000}, {.id = "f2", .filename = "b.pdf", .size = 1'200'000}};
    f.openSession(draft);
    // Two files of 1'200'000 bytes give 2'400'000, which is under the limit of 2'500'000, so there
    // is no text.
    EXPECT_EQ(f.model->attachedBytes(), 2'400'000);
    EXPECT_EQ(f.model->attachmentLimitText(), std::nullopt);

    const Locale user = *Locale::named("de_DE");
    // The second file grows, for a total of 1'200'000 + 1'350'000 = 2'550'000 bytes, 50'000 over
    // the limit.
    f.model->editDraft([](ComposeDraft& edited) { edited.attachments[1].size = 1'350'000; });
    EXPECT_EQ(f.model->attachmentLimitText(), "The files are " + ComposerWording::bytes(2'550'000, user) +
                                                  ". A mail can carry " + ComposerWording::bytes(2'500'000, user) + ".");
    // Makes sure the check above means something: if both locales wrote the size alike, it would
    // pass whichever one the text used.
    EXPECT_NE(ComposerWording::bytes(2'550'000, user), ComposerWording::bytes(2'550'000, f.model->locale));

    // Under the attachment limit, a mail too large as a whole still names the attachment limit.
    f.back->sendLimits.maxMessageBytes = 1'500'000;
    // One file of 1'200'000 bytes remains. That is below even the new 1'500'000 for the whole
    // mail, so the text appears only because the mail is counted as larger than the raw bytes of
    // its files.
    f.model->editDraft([](ComposeDraft& edited) { edited.attachments.pop_back(); });
    EXPECT_EQ(f.model->attachmentLimitText(), "The files are " + ComposerWording::bytes(1'200'000, user) +
                                                  ". A mail can carry " + ComposerWording::bytes(2'500'000, user) + ".");
}

TEST(ComposerFields, AttachedFilesComeBackFromTheBackEndForTheSameDraftOnly) {
    ComposerFixture f;
    f.openSession(composerDraft("d1"));
    // An empty list asks the back end for nothing, and neither call made during the send reaches
    // it.
    f.model->attach({});
    f.model->sendState.set(ComposerModel::SendState::sending());
    f.model->attach({"/tmp/a.pdf"});
    f.model->removeAttachment("f1");
    f.main.runUntilIdle();
    EXPECT_TRUE(f.back->attachments.empty());
    EXPECT_TRUE(f.back->removedAttachments.empty());

    // Only the files of the answer are taken: the fields may have changed since.
    f.model->sendState.set(ComposerModel::SendState::idle());
    // Differs from the open draft in its body too, so taking over the whole answer instead of its
    // files would show as "older body".
    ComposeDraft stored = composerDraft("d1", std::nullopt, "older body");
    stored.attachments = {{.id = "f1", .filename = "a.pdf", .size = 10}};
    f.back->attachAnswer = stored;
    // Both paths are handed on as given; the answer decides which files the draft ends up with,
    // here one.
    f.model->attach({"/tmp/a.pdf", "/tmp/unreadable"});
    // Made while the attach call is unanswered, so the answer must not undo it.
    f.model->setSubject("Plans");
    f.model->sendFailure.set("Couldn’t send");
    f.main.runUntilIdle();
    // Counted after the subject's own save, so that any later increase would come from the
    // attachment calls.
    const std::size_t saves = f.back->saved.size();
    EXPECT_EQ(f.back->attachments[0], (std::pair<std::vector<std::filesystem::path>, std::string>{
                                          {"/tmp/a.pdf", "/tmp/unreadable"}, "d1"}));
    EXPECT_EQ(f.draft().attachments, stored.attachments);
    EXPECT_EQ(f.draft().subject, "Plans");
    EXPECT_EQ(f.draft().body, "");
    EXPECT_EQ(f.model->sendFailure.get(), std::nullopt);

    // An answer for a draft that is no longer open changes nothing; no answer neither.
    f.back->delays["removeAttachment"] = 1s;
    f.back->attachAnswer->attachments = {{.id = "f9", .filename = "z.pdf", .size = 1}};
    f.model->removeAttachment("f1");
    f.main.runUntilIdle();
    f.openSession(composerDraft("d2"));
    f.time.advance(1s);
    EXPECT_EQ(f.back->removedAttachments[0], (std::pair<std::string, std::string>{"f1", "d1"}));
    EXPECT_TRUE(f.draft().attachments.empty());
    // With no answer scripted, attaching leaves the draft's files as they are.
    f.back->attachAnswer.reset();
    f.model->attach({"/tmp/b.pdf"});
    f.main.runUntilIdle();
    EXPECT_TRUE(f.draft().attachments.empty());
    EXPECT_EQ(f.back->saved.size(), saves);  // the back end stored the files itself
}

TEST(ComposerFields, EscapeLeavesATrayBeforeTheDraft) {
    ComposerFixture f;
    // The result tells the caller whether the key was used; false leaves it to the window.
    EXPECT_FALSE(f.model->dismiss());  // no session and nothing opening: the window's key

    auto help = std::make_shared<ScriptedWritingHelpModel>();
    f.model->writingHelp.set(help);
    f.openSession(composerDraft("d1", std::nullopt, "Hello"));
    // Writing help is asked first. While it takes the key itself, dismiss reports it as used and
    // leaves the tray open.
    help->usesEscape = true;
    f.model->tray.set(Tray::rewrite());
    EXPECT_TRUE(f.model->dismiss());
    EXPECT_EQ(f.model->tray.get(), Tray::rewrite());  // writing help stepped back itself

    help->usesEscape = false;
    EXPECT_TRUE(f.model->dismiss());
    EXPECT_EQ(f.model->tray.get(), std::nullopt);
    EXPECT_TRUE(f.model->session.get());
    f.main.runUntilIdle();
    EXPECT_TRUE(f.back->saved.empty());  // the draft is not touched yet

    // With no tray left, the key closes the session and its draft is saved on the way out.
    EXPECT_TRUE(f.model->dismiss());
    f.main.runUntilIdle();
    EXPECT_EQ(f.model->session.get(), std::nullopt);
    ASSERT_EQ(f.back->saved.size(), 1U);
    EXPECT_EQ(f.back->saved[0].body, "Hello");

    // While a draft is still being made, Escape gives the open up.
    f.model->isOpening.set(true);
    // Read before the call, because giving up an open advances this number by one.
    const int serial = f.model->openSerial.get();
    EXPECT_TRUE(f.model->dismiss());
    EXPECT_FALSE(f.model->isOpening.get());
    EXPECT_EQ(f.model->openSerial.get(), serial + 1);
}

}  // namespace
}  // namespace velmo
