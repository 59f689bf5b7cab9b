/*
 * Checks the risk verdicts against a small type database written to a temporary folder, then the
 * extensions that database suggests and the file names built from them, and last the quarantine
 * mark on a saved file. Each database test builds its own fixture, so no test depends on what
 * another left behind. The verdict tables pass the registry explicitly and compare one call per
 * row. The quarantine test works on a real file and skips its second half where the file system
 * keeps no user attributes.
 */
#include "core/sync/attachment_safety.hpp"

#include "core/content/attachment_file_name.hpp"
#include "core/content/file_type_registry.hpp"
#include "core/sync/attachment_quarantine.hpp"
#include "platform/files/temporary_directory.hpp"

#include <nlohmann/json.hpp>

#include <sys/xattr.h>

#include <cerrno>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace velmo {
namespace {

// A small shared-mime-info database, so that the answers do not depend on what this computer has.
struct AttachmentSafetyDatabase {
    // Must stay above `types`: members are initialised in declaration order, and make() writes
    // into this folder. Destruction runs in reverse, so the registry goes before its folder does.
    TemporaryDirectory folder;
    FileTypeRegistry types = make(folder);

    // Writes three sibling files but passes on the path of globs2 alone; the expectations about
    // parents and aliases rely on the registry finding the other two beside it.
    static FileTypeRegistry make(const TemporaryDirectory& folder) {
        // Each line is weight:type:pattern. The two patterns for application/x-tex differ in
        // weight, 50 against 40, so that the choice of a preferred extension can be tested.
        std::ofstream(folder.file("globs2")) << "50:application/x-shellscript:*.zsh2\n"
                                                "50:application/x-lua:*.lua\n"
                                                "50:application/vnd.debian.binary-package:*.udeb\n"
                                                "50:application/x-cd-image:*.iso\n"
                                                "50:application/x-tex:*.tex\n"
                                                "40:application/x-tex:*.latex\n"
                                                "50:application/x-gnome-app-info:*.launcher\n";
        // Each line is a type and then its parent. JSON reaches application/x-executable in three
        // steps, through JavaScript and ECMAScript, so a plain climb up the parents would call
        // data.json a program.
        std::ofstream(folder.file("subclasses")) << "application/x-shellscript application/x-executable\n"
                                                    "application/x-lua application/x-executable\n"
                                                    "application/x-cd-image application/x-raw-disk-image\n"
                                                    "application/json application/javascript\n"
                                                    "application/javascript application/ecmascript\n"
                                                    "application/ecmascript application/x-executable\n"
                                                    "application/x-tex text/plain\n";
        // The alias comes first, then the type it stands for: *.launcher is filed under
        // application/x-gnome-app-info and so counts as application/x-desktop.
        std::ofstream(folder.file("aliases")) << "application/x-gnome-app-info application/x-desktop\n"
                                                 "application/x-javascript application/javascript\n";
        // The streams above are temporaries, closed at the end of their statements, so the files
        // are complete before the registry is built.
        return FileTypeRegistry(folder.file("globs2").string());
    }
};

// Either half can make an attachment risky: notes.txt is, through its Python type. Without an
// extension the type decides, so "data" is risky as application/octet-stream but not as
// text/plain. With neither name nor type the answer is risky.
TEST(AttachmentSafety, JudgesNamesAndTypes) {
    const AttachmentSafetyDatabase database;
    const struct {
        const char* name;
        std::optional<std::string> filename, mimeType;
        bool risky;
    } cases[] = {
        {"a program in capitals", "setup.EXE", std::nullopt, true},
        {"only the last extension counts", "invoice.pdf.app", std::nullopt, true},
        {"web page", "page.html", "text/html", true},
        {"drawing", "drawing.svg", "image/svg+xml", true},
        {"nameless without a type", std::nullopt, std::nullopt, true},
        {"nameless bytes", "data", "application/octet-stream", true},
        {"a program's type without an extension", "archive", "application/x-msdownload", true},
        {"a risky type in capitals", "notes.txt", "Text/X-Python", true},
        {"a nameless script's type gives it a risky extension", std::nullopt, "application/x-lua", true},
        {"installers of this computer", "setup.run", std::nullopt, true},
        {"flatpak reference", "app.flatpakref", std::nullopt, true},
        {"snap package", "tool.snap", std::nullopt, true},
        {"self-extracting binary", "driver.bin", std::nullopt, true},
        {"photo", "photo.jpg", "image/jpeg", false},
        {"document", "report.pdf", "application/pdf", false},
        {"plain text without an extension", "data", "text/plain", false},
        {"an extension no database knows", "notes.zzq", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AttachmentSafety::isRisky(c.filename, c.mimeType, database.types), c.risky);
    }
}

// No row gives a MIME type, so the verdict has to start from the extension. For run.zsh2 the
// database leads from the glob to application/x-shellscript and on to its parent
// application/x-executable; for paper.tex it ends at text/plain.
TEST(AttachmentSafety, AsksTheTypeDatabaseForKindsOfPrograms) {
    const AttachmentSafetyDatabase database;
    const struct {
        const char* name;
        std::string filename;
        bool risky;
    } cases[] = {
        {"a script under the executables", "run.zsh2", true},
        {"a disk image under the raw disk images", "system.iso", true},
        {"an alias of the launchers", "start.launcher", true},
        {"plain text", "paper.tex", false},
        {"JSON is data, though the database files it under JavaScript", "data.json", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AttachmentSafety::isRisky(c.filename, std::nullopt, database.types), c.risky);
    }
}

TEST(AttachmentSafety, TypeDatabaseGivesPreferredExtensions) {
    const AttachmentSafetyDatabase database;
    // The fixture's globs2 has no line for JPEG, so this answer does not come from there.
    EXPECT_EQ(database.types.preferredExtension("image/jpeg"), "jpeg");
    // The heavier pattern wins: *.tex at 50 over *.latex at 40.
    EXPECT_EQ(database.types.preferredExtension("application/x-tex"), "tex");
    // Asked by the real name, although the glob is listed under the alias.
    EXPECT_EQ(database.types.preferredExtension("application/x-desktop"), "launcher");
    EXPECT_EQ(database.types.preferredExtension("application/x-unknown"), std::nullopt);
    EXPECT_EQ(AttachmentFileName::safeName(std::nullopt, "application/x-lua", database.types), "Attachment.lua");
    EXPECT_EQ(AttachmentFileName::safeName(std::nullopt, "application/x-unknown", database.types), "Attachment");
}

TEST(AttachmentQuarantine, MarksAFileAsAMailAttachment) {
    // sys_days counts from midnight UTC, so the five hours give T05:00:00Z whatever the local time
    // zone.
    const auto now = std::chrono::sys_days(std::chrono::year(2026) / 3 / 4) + std::chrono::hours(5);
    const auto properties = AttachmentQuarantine::properties("Velmo", now);
    EXPECT_EQ(properties, (std::map<std::string, std::string>{{"LSQuarantineAgentName", "Velmo"},
                                                              {"LSQuarantineType", "LSQuarantineTypeEmailAttachment"},
                                                              {"LSQuarantineTimeStamp", "2026-03-04T05:00:00Z"}}));

    TemporaryDirectory folder;
    const auto file = folder.file("invoice.pdf");
    std::ofstream(file) << "%PDF";
    EXPECT_FALSE(AttachmentQuarantine::isQuarantined(file));
    EXPECT_FALSE(AttachmentQuarantine::isQuarantined(folder.file("missing.pdf")));
    // Passes as long as marking a missing file throws nothing.
    AttachmentQuarantine::apply(folder.file("missing.pdf"), "Velmo");

    // Tries a throwaway attribute first. Just ENOTSUP skips the rest; after another error the test
    // goes on and the checks below report it.
    if (setxattr(file.c_str(), "user.velmo.probe", "1", 1, 0) != 0 && errno == ENOTSUP) {
        GTEST_SKIP() << "this file system keeps no user attributes";
    }
    AttachmentQuarantine::apply(file, "Velmo");
    EXPECT_TRUE(AttachmentQuarantine::isQuarantined(file));
    char value[256] = {};
    const ssize_t size = getxattr(file.c_str(), AttachmentQuarantine::attributeName, value, sizeof value);
    // getxattr returns -1 on failure, also when the value is longer than the buffer. Stopping here
    // keeps a negative size out of the cast below, which needs the size because no terminator is
    // added.
    ASSERT_GT(size, 0);
    EXPECT_EQ(nlohmann::json::parse(std::string(value, static_cast<std::size_t>(size)))["LSQuarantineAgentName"], "Velmo");
}

}  // namespace
}  // namespace velmo
