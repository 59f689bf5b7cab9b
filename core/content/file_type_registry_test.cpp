/*
 * Checks how file extensions map to MIME types, first from glob files the tests write themselves
 * and then from the database installed on the machine. The registry takes the path of a globs file
 * in its constructor, so that file must be complete before the registry is built. A lookup that
 * finds no usable type is expected to answer application/octet-stream.
 */
#include "core/content/file_type_registry.hpp"

#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace velmo {
namespace {

std::string writeGlobs(const std::string& name, const std::string& content) {
    const std::string path = ::testing::TempDir() + name;
    // The stream is a temporary destroyed at the end of this statement, so the content is flushed
    // and the file closed before the path is handed to a registry.
    std::ofstream(path) << content;
    return path;
}

TEST(FileTypeRegistry, ReadsExtensionGlobsByWeight) {
    // The three *.foo lines stand in the order 50, 80, 40, so taking the first or the last match
    // would give the wrong type; only comparing weights yields application/x-foo-preferred.
    const FileTypeRegistry registry(writeGlobs("velmo-globs2",
                                               "# generated\n"
                                               "50:application/x-foo:*.foo\n"
                                               "80:application/x-foo-preferred:*.foo\n"
                                               "40:application/x-foo-lesser:*.foo\n"
                                               "50:text/x-c++src:*.C:cs\n"
                                               "50:text/x-csrc:*.c\n"
                                               "50:application/x-other-pdf:*.pdf\n"
                                               "50:application/x-archive-part:*.part.bak\n"
                                               "50:application/x-sharedlib:*.so.[0-9]*\n"
                                               "50:inode/x-folder:*.folderx\n"
                                               "50:text/x-makefile:Makefile\n"
                                               "not a glob line\n"));
    const struct {
        const char* name;
        std::string extension, expected;
    } cases[] = {
        {"the highest weight wins", "foo", "application/x-foo-preferred"},
        {"globs ignore letter case", "FOO", "application/x-foo-preferred"},
        {"a case-sensitive glob matches its own case", "C", "text/x-c++src"},
        {"and leaves the other case to the plain glob", "c", "text/x-csrc"},
        {"the built-in table wins over the globs", "pdf", "application/pdf"},
        {"globs over several dots name no extension", "bak", "application/octet-stream"},
        {"patterns that are not a plain extension are skipped", "so", "application/octet-stream"},
        {"folders are not data", "folderx", "application/octet-stream"},
        {"no extension", "", "application/octet-stream"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(registry.mimeType(c.extension), c.expected);
    }
}

TEST(FileTypeRegistry, KeepsItsTableWithoutAGlobsFile) {
    // No test here writes this path, so the answers must come from the built-in table; foo, which
    // the globs above define, falls back to application/octet-stream.
    const FileTypeRegistry registry(::testing::TempDir() + "velmo-no-such-globs2");
    EXPECT_EQ(registry.mimeType("JPG"), "image/jpeg");
    EXPECT_EQ(registry.mimeType("docx"), "application/vnd.openxmlformats-officedocument.wordprocessingml.document");
    EXPECT_EQ(registry.mimeType("foo"), "application/octet-stream");
}

// Attachments are typed at run time from the desktop's shared-mime-info database, which the
// machine's setup installs; the built-in table alone knows neither of these.
TEST(FileTypeRegistry, ReadsTheDatabaseOfThisComputer) {
    const FileTypeRegistry& registry = FileTypeRegistry::system();
    EXPECT_EQ(registry.mimeType("ott"), "application/vnd.oasis.opendocument.text-template");
    // A glob line carries a weight, a type and a pattern but no parent type, so this needs subtype
    // data beyond the globs.
    EXPECT_TRUE(registry.conformsTo("application/vnd.oasis.opendocument.text-template", "application/zip"));
}

}  // namespace
}  // namespace velmo
