/*
 * Checks name cleaning with a table of inputs, the byte limit with long names whose cut positions
 * can be worked out by hand, and the numbering against real files in a temporary directory. The
 * cleaning tests call the overload without a registry, so the two extensions expected from a MIME
 * type come from the system's own type database.
 */
#include "core/content/attachment_file_name.hpp"

#include "platform/files/temporary_directory.hpp"

#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(AttachmentFileName, CleansNamesIntoSafeOnes) {
    // The input with the NUL is built with an explicit length, since a plain C string would end at
    // the NUL. Its 18 bytes are 2 + 3 + 2 + 3 + 3 + 1 + 4, each of the two format characters
    // taking three.
    const struct {
        const char* name;
        std::optional<std::string> input, mimeType;
        std::string expected;
    } cases[] = {
        {"no name takes the type's extension", std::nullopt, "image/png", "Attachment.png"},
        {"no name and no type", std::nullopt, std::nullopt, "Attachment"},
        {"only dots", "...", std::nullopt, "Attachment"},
        {"only dots and dashes take the type's extension", ".-.", "application/pdf", "Attachment.pdf"},
        {"a named file never gets an extension", "report", "application/pdf", "report"},
        {"separators of every system", "a/b:c\\d.txt", std::nullopt, "a-b-c-d.txt"},
        {"a path cannot climb", "../x", std::nullopt, "x"},
        {"leading dots and spaces", "  .hidden  ", std::nullopt, "hidden"},
        {"tab and line feed become one space", "x\ty\nz", std::nullopt, "x y z"},
        {"white space of other scripts", "a\u3000\u2028b", std::nullopt, "a b"},
        {"trailing dot and spaces", "name.  ", std::nullopt, "name"},
        {"a leading dash", "-rf", std::nullopt, "rf"},
        {"zero-width joiner, bidi override and NUL go", std::string("in\u200Dvo\u202Eice\0.pdf", 18), std::nullopt,
         "invoice.pdf"},
        {"private use scalars go", "a\uE000b", std::nullopt, "ab"},
        {"spaces before the extension collapse and go", "     .pdf", std::nullopt, "pdf"},
        {"ill-formed bytes read as replacement characters", "a\xFF.txt", std::nullopt, "a\uFFFD.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AttachmentFileName::safeName(c.input, c.mimeType), c.expected);
    }
}

TEST(AttachmentFileName, CutsLongNamesAndKeepsShortExtensions) {
    const std::string letters(300, 'a');
    // The suffix ".pdf" takes 4 of the 200 bytes, which leaves 196 for the base.
    EXPECT_EQ(AttachmentFileName::safeName(letters + ".pdf", std::nullopt), std::string(196, 'a') + ".pdf");
    // Twenty bytes are over the extension limit of 16, so the name is cut as a whole and the
    // extension is lost.
    EXPECT_EQ(AttachmentFileName::safeName(letters + "." + std::string(20, 'e'), std::nullopt), std::string(200, 'a'));

    // A cut never splits a character, and what it leaves at the end of the base goes.
    std::string accented;
    for (int i = 0; i < 150; ++i) accented += "\u00E9";  // two bytes each
    const std::string cut = AttachmentFileName::safeName(accented + ".txt", std::nullopt);
    EXPECT_EQ(cut, accented.substr(0, 196) + ".txt");
    // The four spaces collapse to one, so the 196 bytes that fit are 190 letters, a space and five
    // dots; trimming then leaves just the letters.
    const std::string dotted = std::string(190, 'b') + "    ....." + std::string(20, 'c') + ".doc";
    EXPECT_EQ(AttachmentFileName::safeName(dotted, std::nullopt), std::string(190, 'b') + ".doc");
    // Each stray byte becomes a three-byte U+FFFD. Of these 65 fit into 196 bytes, making 195, and
    // the suffix brings the total to 199.
    EXPECT_EQ(AttachmentFileName::safeName(std::string(250, '\xE2') + ".pdf", std::nullopt).size(), 199u);
}

TEST(AttachmentFileName, FindsTheFirstFreeNumberedName) {
    TemporaryDirectory folder;
    EXPECT_EQ(AttachmentFileName::uniqueURL("a.txt", folder.path()), folder.file("a.txt"));
    // The temporary stream closes at the end of the statement, so the file exists before the next
    // check.
    std::ofstream(folder.file("a.txt")) << "1";
    std::ofstream(folder.file("a 2.txt")) << "2";
    std::ofstream(folder.file("notes")) << "3";
    EXPECT_EQ(AttachmentFileName::uniqueURL("a.txt", folder.path()), folder.file("a 3.txt"));
    EXPECT_EQ(AttachmentFileName::uniqueURL("notes", folder.path()), folder.file("notes 2"));

    // A link to nothing still holds its name.
    std::filesystem::create_symlink(folder.file("missing"), folder.file("Report.pdf"));
    EXPECT_EQ(AttachmentFileName::uniqueURL("Report.pdf", folder.path()), folder.file("Report 2.pdf"));
}

}  // namespace
}  // namespace velmo
