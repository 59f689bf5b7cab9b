#include "core/content/conversation_text.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace velmo {

void PrintTo(const ConversationText& value, std::ostream* out) {
    *out << "{text: \"" << value.text << "\", removedQuotedHistory: " << value.removedQuotedHistory
         << ", removedSignature: " << value.removedSignature << ", keepsInlineQuotes: " << value.keepsInlineQuotes
         << "}";
}

namespace {

struct ConversationTextCase {
    const char* name;
    std::string body;  // written with "\n"; also run with "\r\n" and "\r"
    std::optional<std::string> subject;
    ConversationText expected;
};

ConversationText newText(std::string text) {
    return {std::move(text), false, false, false};
}
ConversationText withoutHistory(std::string text) {
    return {std::move(text), true, false, false};
}
ConversationText withoutSignature(std::string text) {
    return {std::move(text), false, true, false};
}
ConversationText withoutBoth(std::string text) {
    return {std::move(text), true, true, false};
}

std::string withLineEnd(const std::string& text, std::string_view lineEnd) {
    std::string result;
    for (char c : text) {
        if (c == '\n') {
            result += lineEnd;
        } else {
            result += c;
        }
    }
    return result;
}

void expectEachCase(const std::vector<ConversationTextCase>& cases) {
    for (const ConversationTextCase& c : cases) {
        for (const std::string_view lineEnd : {"\n", "\r\n", "\r"}) {
            SCOPED_TRACE(std::string(c.name) + (lineEnd == "\n" ? " (LF)" : lineEnd == "\r" ? " (CR)" : " (CR LF)"));
            const std::optional<std::string_view> subject =
                c.subject ? std::optional<std::string_view>(*c.subject) : std::nullopt;
            EXPECT_EQ(ConversationTextRule::conversationText(withLineEnd(c.body, lineEnd), subject), c.expected);
        }
    }
}

TEST(ConversationTextRule, CutsQuotedHistory) {
    expectEachCase({
        {"own text, then attribution and quotes",
         "Thanks!\n\nOn Monday, Support wrote:\n> Hi\n> there", std::nullopt, withoutHistory("Thanks!")},
        {"quoted block, then own text", "> Question?\n\nAnswer.", std::nullopt, withoutHistory("Answer.")},
        {"two-line German attribution goes with the quotes",
         "Danke!\n\nAm 3. Juni 2024 um 10:00 schrieb\ndas Team:\n> Hallo\n> Welt", std::nullopt,
         withoutHistory("Danke!")},
        {"attribution not followed by quotes stays own text",
         "On Monday, Support wrote:\nnothing quoted here", std::nullopt,
         newText("On Monday, Support wrote:\nnothing quoted here")},
        {"attribution longer than 240 characters stays",
         "Thanks\nOn " + std::string(234, 'x') + " wrote:\n> q", std::nullopt,
         withoutHistory("Thanks\nOn " + std::string(234, 'x') + " wrote:")},
        {"attribution of 240 characters, counted as characters, goes",
         "Thanks\nOn " + [] { std::string s; for (int i = 0; i < 230; ++i) s += "\u00e9"; return s; }() +
             " wrote:\n> q",
         std::nullopt, withoutHistory("Thanks")},
        {"alternating quotes and replies stay", "> a\nreply a\n> b\nreply b", std::nullopt,
         {"> a\nreply a\n> b\nreply b", false, false, true}},
        {"interleaved reply above a header block",
         "> a\nreply a\n> b\nreply b\n\nFrom: Ann\nSent: Monday\nTo: Bob\nold", std::nullopt,
         {"> a\nreply a\n> b\nreply b", true, false, true}},
        {"only quoted lines come back unchanged", "> one\n>\n> two", std::nullopt, newText("> one\n>\n> two")},
        {"blank lines around the text are dropped", "\n \t\nHello\n\n", std::nullopt, newText("Hello")},
    });
}

TEST(ConversationTextRule, CutsQuotedHeaderBlocks) {
    expectEachCase({
        {"German header block below new text",
         "Neue Zeilen.\n\nVon: A\nGesendet: Montag\nAn: B\nBetreff: C\n\nAlter Text", std::nullopt,
         withoutHistory("Neue Zeilen.")},
        {"underscores above a header block",
         "Neu.\n\n" + std::string(32, '_') + "\n\nVon: A\nGesendet: Montag\nAn: B\nBetreff: C\n\nAlt", std::nullopt,
         withoutHistory("Neu.")},
        {"underscores without a header block stay", "Neu.\n" + std::string(32, '_') + "\nMehr", std::nullopt,
         newText("Neu.\n" + std::string(32, '_') + "\nMehr")},
        {"address line before the date line", "New\nFrom: A\nSubject: B\nDate: C\nold", std::nullopt,
         withoutHistory("New")},
        {"From line without date and address lines stays", "From: the whole team\nThanks for everything",
         std::nullopt, newText("From: the whole team\nThanks for everything")},
        {"date line beyond five lines does not count",
         "New\nFrom: A\n1\n2\n3\n4\n5\nSent: B\nTo: C", std::nullopt,
         newText("New\nFrom: A\n1\n2\n3\n4\n5\nSent: B\nTo: C")},
        {"original message separator", "New text\n-----Original Message-----\nold", std::nullopt,
         withoutHistory("New text")},
        {"separator in capitals with decomposed umlaut", "Neu\n-----URSPRU\u0308NGLICHE NACHRICHT-----\nalt",
         std::nullopt, withoutHistory("Neu")},
        {"body that begins with the separator comes back whole",
         "-----Original Message-----\nFrom: A\nSent: B\nTo: C\n\nold text", std::nullopt,
         newText("-----Original Message-----\nFrom: A\nSent: B\nTo: C\n\nold text")},
    });
}

TEST(ConversationTextRule, KeepsForwardedMailWhole) {
    expectEachCase({
        {"forwarded subject keeps the quotes", "FYI\n\nOn Monday, Ann wrote:\n> numbers", "  Fwd: Report",
         newText("FYI\n\nOn Monday, Ann wrote:\n> numbers")},
        {"German forwarded subject keeps a header block", "Zur Info\nVon: A\nDatum: B\nAn: C\nalt", "WG: Bericht",
         newText("Zur Info\nVon: A\nDatum: B\nAn: C\nalt")},
        {"forwarded subject still loses its signature", "FYI\n-- \nAnn", "FW: x", withoutSignature("FYI")},
        {"forward banner is kept and no signature is looked for",
         "See below\n\n---------- Forwarded message ---------\nFrom: Ann\nDate: Mon\nSubject: Report\nTo: Bob\n\n"
         "Body\n-- \nAnn",
         std::nullopt,
         newText("See below\n\n---------- Forwarded message ---------\nFrom: Ann\nDate: Mon\nSubject: Report\n"
                 "To: Bob\n\nBody\n-- \nAnn")},
        {"own text above the banner still loses its history",
         "Look\n\nOn Monday, Ann wrote:\n> hi\nBegin forwarded message:\nFrom: Cy", std::nullopt,
         withoutHistory("Look\n\nBegin forwarded message:\nFrom: Cy")},
    });
}

TEST(ConversationTextRule, CutsSignatures) {
    expectEachCase({
        {"dash-dash-space separator", "See you\n-- \nSupport", std::nullopt, withoutSignature("See you")},
        {"dash-dash separator", "Bye\n--\nAnn", std::nullopt, withoutSignature("Bye")},
        {"the last separator is the one", "Hi\n-- \nfirst\n-- \nsecond", std::nullopt,
         withoutSignature("Hi\n-- \nfirst")},
        {"indented separator is not one", "Hi\n  -- \nAnn", std::nullopt, newText("Hi\n  -- \nAnn")},
        {"separator on the first line is not one", "--\nHello", std::nullopt, newText("--\nHello")},
        {"mobile line under own text", "Hi\n\nSent from my phone", std::nullopt, withoutSignature("Hi")},
        {"German mobile line", "Bis gleich\n\nVon meinem iPhone gesendet", std::nullopt,
         withoutSignature("Bis gleich")},
        {"mobile line alone is kept", "Sent from my phone", std::nullopt, newText("Sent from my phone")},
        {"mobile line over 80 characters is kept", "Hi\nSent from my " + std::string(70, 'x'), std::nullopt,
         newText("Hi\nSent from my " + std::string(70, 'x'))},
        {"signature above quoted history", "Thanks\n-- \nAnn\n\nOn Mon, Bob wrote:\n> q", std::nullopt,
         withoutBoth("Thanks")},
    });
}

// Layouts as common mail programs write them; each must come down to what the sender newly wrote.
TEST(ConversationTextRule, ReducesRealWorldReplies) {
    expectEachCase({
        {"webmail reply in English",
         "Sounds good, see you then.\n\nOn Tue, 4 Jun 2024 at 09:12, Anna Berg <anna@example.com> wrote:\n\n"
         "> Can we meet on Thursday?\n>\n> Anna\n",
         std::nullopt, withoutHistory("Sounds good, see you then.")},
        {"webmail reply in English with a wrapped attribution",
         "Yes, Thursday works.\n\nOn Tue, Jun 4, 2024 at 9:12 AM Anna Berg <anna@example.com>\nwrote:\n\n"
         "> Can we meet on Thursday?",
         std::nullopt, withoutHistory("Yes, Thursday works.")},
        {"webmail reply in German with a wrapped attribution",
         "Passt, bis dann.\n\nAm Di., 4. Juni 2024 um 09:12 Uhr schrieb Anna Berg <\nanna@example.com>:\n\n"
         "> Treffen wir uns am Donnerstag?",
         std::nullopt, withoutHistory("Passt, bis dann.")},
        {"bottom-posted reply under quotes and an attribution",
         "> Can we meet on Thursday?\n\nAnna Berg <anna@example.com> wrote:\n> earlier\n\nThursday is fine.",
         std::nullopt, withoutHistory("Thursday is fine.")},
        {"French reply", "Merci !\n\nLe mar. 4 juin 2024 \u00e0 09:12, Anna Berg <anna@example.com> a \u00e9crit :\n"
                         "> Bonjour",
         std::nullopt, withoutHistory("Merci !")},
        {"header block of From, Sent, To and Subject under a rule",
         "Thanks, I'll take a look.\n\n________________________________\nFrom: Anna Berg <anna@example.com>\n"
         "Sent: Tuesday, June 4, 2024 9:12 AM\nTo: Bob Smith <bob@example.com>\nSubject: Report\n\n"
         "Hi Bob, here is the report.",
         std::nullopt, withoutHistory("Thanks, I'll take a look.")},
        {"German original message with a header block",
         "Danke, erledigt.\n\n-----Urspr\u00fcngliche Nachricht-----\nVon: Anna Berg <anna@example.de>\n"
         "Gesendet: Dienstag, 4. Juni 2024 09:12\nAn: Bob <bob@example.de>\nBetreff: Bericht\n\nHallo Bob",
         std::nullopt, withoutHistory("Danke, erledigt.")},
        // The forwarded original is what the sender passes on, so it stays with the note above it.
        {"forwarded-message banner",
         "Please see below.\n\n---------- Forwarded message ---------\nFrom: Anna <anna@example.com>\n"
         "Date: Tue, 4 Jun 2024 at 09:12\nSubject: Report\nTo: <bob@example.com>\n\nHere is the report.",
         std::nullopt,
         newText("Please see below.\n\n---------- Forwarded message ---------\nFrom: Anna <anna@example.com>\n"
                 "Date: Tue, 4 Jun 2024 at 09:12\nSubject: Report\nTo: <bob@example.com>\n\nHere is the report.")},
        {"dash-dash-space signature", "See you tomorrow.\n\n-- \nBob Smith\nExample Ltd\n+1 555 0100", std::nullopt,
         withoutSignature("See you tomorrow.")},
        {"phone reply with signature and history",
         "On my way.\n\nSent from my iPhone\n\nOn 4 Jun 2024, at 09:12, Anna Berg <anna@example.com> wrote:\n\n"
         "> Where are you?",
         std::nullopt, withoutBoth("On my way.")},
    });
}

TEST(ConversationTextRule, RepairsInvalidUTF8) {
    EXPECT_EQ(ConversationTextRule::conversationText("ok \xff\n-- \nAnn", std::nullopt),
              withoutSignature("ok \xef\xbf\xbd"));
}

TEST(ConversationTextRule, TrimsUnicodeSpacesBeforeTesting) {
    EXPECT_EQ(ConversationTextRule::conversationText("Hi\n\u00a0\u2003\n\u00a0On Monday, Ann wrote:\n\t> q", std::nullopt),
              withoutHistory("Hi"));
}

}  // namespace
}  // namespace velmo
