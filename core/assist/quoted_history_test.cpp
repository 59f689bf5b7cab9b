/*
 * Checks the quote removal against a table of whole input texts and the exact output expected for
 * each, so separators and kept indentation are compared along with the wording.
 */
#include "core/assist/quoted_history.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velmo {
namespace {

// The name appears in the failure trace, so it should tell what the row shows.
struct QuotedHistoryCase {
    const char* name;
    std::string text;
    std::string expected;
};

// Several rows come in pairs around a limit: "Gesendet:" three lines below "Von:" cuts the text
// while four lines below keeps it, and ten underscores before "From:" cut while nine do not.
// Others guard against removing too much, such as attributions without a quote or a "From:" line
// in running text. The French and Spanish rows hold accented letters and so take the Unicode case
// mapping. When a limit in the code changes, both rows of its pair need to move with it.
const QuotedHistoryCase kQuotedHistoryCases[] = {
    {"thanks above an English attribution and quotes",
     "Thanks, that works for me.\n\nOn Mon, 2 Mar 2026 at 09:30, Anna Berg <anna@example.com> wrote:\n> Does Tuesday "
     "suit you?\n> Anna",
     "Thanks, that works for me."},
    {"a German attribution split over two lines",
     "Passt.\n\nAm 02.03.2026 um 09:30 schrieb Anna Berg\n<anna@example.de>:\n\n> Geht Dienstag?\n>> Früher",
     "Passt."},
    {"French", "Parfait.\nLe 2 mars 2026 à 09:30, Anne <anne@example.fr> a écrit :\n> Mardi ?", "Parfait."},
    {"Spanish", "Perfecto.\nEl 2 mar 2026, a las 09:30, Ana <ana@example.es> escribió:\n  > ¿El martes?", "Perfecto."},
    {"an attribution that no quote follows stays",
     "On Monday Anna wrote:\nthe plan is fine.\n\nAm Montag schrieb Anna:\nAlles gut.",
     "On Monday Anna wrote:\nthe plan is fine.\n\nAm Montag schrieb Anna:\nAlles gut."},
    {"an original message and all below it",
     "See below.\n-----Original Message-----\nFrom: Anna\nHello", "See below."},
    {"a German original message", "Siehe unten.\n\n----- Ursprüngliche Nachricht -----\nVon: Anna", "Siehe unten."},
    {"Von: with Gesendet: within three lines", "Gern.\nVon: Anna Berg\nAn: Ben\nBetreff: Termin\nGesendet: Montag\nHallo",
     "Gern."},
    {"Von: with Gesendet: four lines later is kept",
     "Gern.\nVon: Anna Berg\nAn: Ben\nBetreff: Termin\nCc: Carla\nGesendet: Montag",
     "Gern.\nVon: Anna Berg\nAn: Ben\nBetreff: Termin\nCc: Carla\nGesendet: Montag"},
    {"ten underscores, blank lines, then From:",
     "Sure.\n__________\n\n\nFrom: Anna\nSent: Monday\nHi", "Sure."},
    {"nine underscores are a line like any other", "Sure.\n_________\nFrom: Anna", "Sure.\n_________\nFrom: Anna"},
    {"a lone From: line in the text is kept", "Forwarding as asked.\nFrom: the office\nAll the best",
     "Forwarding as asked.\nFrom: the office\nAll the best"},
    {"carriage returns alone end lines", "Thanks.\rOn Monday Anna wrote:\r> Hi\rBest", "Thanks.\nBest"},
    {"carriage return and line feed end lines", "Thanks.\r\n\r\n> Hi\r\nBest", "Thanks.\n\nBest"},
    {"three blank lines become one", "First.\n\n\n\nSecond.", "First.\n\nSecond."},
    {"blank lines at either end go", "\n \n\tFirst.\n\n \n", "\tFirst."},
    {"kept lines are not trimmed", "  indented  \nnext", "  indented  \nnext"},
    {"only quotes give nothing", "> one\n>two\n\n   > three", ""},
    {"an empty text", "", ""},
};

// EXPECT_EQ lets the loop go on after a mismatch, so one run reports every failing row, each under
// its own name.
TEST(RemovingQuotedHistory, KeepsOnlyTheWritersOwnLines) {
    for (const QuotedHistoryCase& c : kQuotedHistoryCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(removingQuotedHistory(c.text), c.expected);
    }
}

}  // namespace
}  // namespace velmo
