/*
 * Checks the texts AddressCopy builds from a name and an address, and which clipboard a copy lands
 * on. The text tests compare exact strings, except one that feeds all the copied forms to a Python
 * mail parser as a single To header and expects the original names back. The clipboard test swaps
 * the process-wide clipboard, so it has to put that shared state back before it ends.
 */
#include "ui/reading/address_copy.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/clipboard/in_memory_clipboard.hpp"
#include "platform/process/python_tool.hpp"
#include "tools/source-tree/source_tree.hpp"

namespace velmo {
namespace {

TEST(AddressCopy, CopiesTheAddressAloneWhenTheNameAddsNothing) {
    EXPECT_EQ(AddressCopy::address(" \t ann@example.com\r\n"), "ann@example.com");
    // The comparison ignores case, so this name counts as the address again and the address comes
    // back in its own spelling, not the name's.
    EXPECT_EQ(AddressCopy::nameAndAddress("Ann@Example.COM", "ann@example.com"), "ann@example.com");
    EXPECT_EQ(AddressCopy::nameAndAddress("   ", " ann@example.com "), "ann@example.com");
    EXPECT_EQ(AddressCopy::nameAndAddress("", "ann@example.com"), "ann@example.com");
    EXPECT_EQ(AddressCopy::nameAndAddress(" Ann Lee\n", "ann@example.com"), "Ann Lee <ann@example.com>");
    EXPECT_EQ(AddressCopy::nameAndAddress("Zoë Müller", "zoe@example.de"), "Zoë Müller <zoe@example.de>");
}

TEST(AddressCopy, QuotesNamesThatWouldSplitOrEndTheAddress) {
    EXPECT_EQ(AddressCopy::nameAndAddress("Berg, Dudu", "dudu@example.com"), "\"Berg, Dudu\" <dudu@example.com>");
    EXPECT_EQ(AddressCopy::nameAndAddress("Dudu \"DB\" Berg", "d@example.com"),
              R"("Dudu \"DB\" Berg" <d@example.com>)");
    // The backslash is doubled before the quotes are escaped, so the escape itself stays single.
    EXPECT_EQ(AddressCopy::nameAndAddress(R"(a\"b)", "d@example.com"), R"("a\\\"b" <d@example.com>)");
    // Each name holds at least one character that forces quoting, down to the lone dot in "J.
    // Doe". Only the first character of the result is checked, since the exact escapes are covered
    // above.
    for (const char* name : {"A (work)", "A <b>", "A [x]", "A: b", "A; b", "A@b", "A\\b", "J. Doe"}) {
        EXPECT_EQ(AddressCopy::nameAndAddress(name, "d@example.com").front(), '"') << name;
    }
}

TEST(AddressCopy, PythonReadsEveryCopiedFormBackAsTheSameNameAndAddress) {
    const std::vector<std::pair<std::string, std::string>> people = {
        {"Berg, Dudu", "dudu@example.com"},
        {"Dudu \"DB\" Berg", "db@example.com"},
        {R"(back\slash)", "bs@example.com"},
        {R"(a\"b, c)", "ab@example.com"},
        {R"(ends in \)", "end@example.com"},
        {"J. (Jo) Doe <boss>; [x]: @", "jo@example.com"},
        {"Ann Lee", "ann@example.com"},
    };
    std::string to = "To: ";
    for (std::size_t i = 0; i < people.size(); ++i) {
        // A line break followed by a space continues the header, so the parser sees one To field
        // with seven entries.
        if (i > 0) to += ",\r\n ";
        to += AddressCopy::nameAndAddress(people[i].first, people[i].second);
    }
    const auto result = runPythonTool(sourceTreePath("tools/parse_mail.py"), {}, to + "\r\nSubject: s\r\n\r\nhi\r\n");
    if (!result) GTEST_SKIP() << "Python 3 is not installed";
    ASSERT_EQ(result->exitStatus, 0) << result->output;
    const auto parsed = nlohmann::json::parse(result->output);
    // Stops here on a wrong count, so the loop never compares entries that are missing or shifted.
    // An unquoted "Berg, Dudu" would split at its comma and change the count.
    ASSERT_EQ(parsed["to"].size(), people.size()) << parsed["to"].dump();
    for (std::size_t i = 0; i < people.size(); ++i) {
        EXPECT_EQ(parsed["to"][i]["name"], people[i].first);
        EXPECT_EQ(parsed["to"][i]["email"], people[i].second);
    }
    EXPECT_EQ(parsed["defects"], nlohmann::json::array());
}

TEST(AddressCopy, SearchesForTheSenderWithOneTrailingSpace) {
    EXPECT_EQ(AddressCopy::senderSearch("ann@example.com\n"), "from:ann@example.com ");
    EXPECT_EQ(AddressCopy::senderSearch("  ann@example.com \r\n "), "from:ann@example.com ");
}

TEST(AddressCopy, CopiesToTheGivenClipboardOrTheProcessOne) {
    // Stays outside the process-wide slot and is reached only through the pointer argument, which
    // must leave `mine` at "second".
    InMemoryClipboard given;
    const auto mine = std::make_shared<InMemoryClipboard>();
    AddressCopy::setClipboard(mine);
    AddressCopy::copy("first");
    AddressCopy::copy("second");  // replaces, never appends
    AddressCopy::copy("elsewhere", &given);
    EXPECT_EQ(mine->text(), "second");
    EXPECT_EQ(given.text(), "elsewhere");

    AddressCopy::useScriptedClipboard();
    AddressCopy::copy("scripted");
    EXPECT_EQ(InMemoryClipboard::named(AddressCopy::scriptedClipboardName)->text(), "scripted");
    EXPECT_EQ(mine->text(), "second");
    // With the slot empty, the next clipboard() call makes the default private one, so later tests
    // do not write to `mine`.
    AddressCopy::setClipboard(nullptr);
}

}  // namespace
}  // namespace velmo
