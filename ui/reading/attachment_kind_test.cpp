/*
 * Pins down the order in which name and type decide the icon. Cases with a recognised extension
 * show that it wins over the type; the others have an unknown or absent extension, so the type, or
 * the fallback, must decide.
 */
#include "ui/reading/attachment_kind.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(AttachmentKind, ChoosesByExtensionBeforeMimeType) {
    // The name "export" has no dot, so those rows exercise the type tests alone. Two rows depend
    // on the order of tests: "text/csv" must be caught as a table before the general text test,
    // and "notes.csv" must be settled by its extension before "text/plain" is looked at.
    const struct {
        const char* name;
        const char* filename;
        // An empty optional stands for a file whose type is not given.
        std::optional<std::string_view> mimeType;
        Icon expected;
    } cases[] = {
        {"extension in capitals beats a generic type", "Photo.JPG", "application/octet-stream", Icon::fileImage},
        {"extension beats a text type", "notes.csv", "text/plain", Icon::fileTable},
        {"last extension counts", "backup.tar.gz", std::nullopt, Icon::fileZip},
        {"word processing by extension", "letter.odt", std::nullopt, Icon::fileText},
        {"an unknown extension falls to the type", "scan.xyz", "application/pdf", Icon::filePDF},
        {"a leading dot is no extension", ".pdf", std::nullopt, Icon::file},
        {"a trailing dot is no extension", "report.", "video/mp4", Icon::fileVideo},
        {"spreadsheet type", "export", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
         Icon::fileTable},
        {"word-processing type", "export", "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
         Icon::fileText},
        {"legacy Word type", "export", "application/msword", Icon::fileText},
        {"Excel type", "export", "application/vnd.ms-excel", Icon::fileTable},
        {"compressed zip type", "export", "application/x-zip-compressed", Icon::fileZip},
        {"tar type", "export", "application/x-tar", Icon::fileZip},
        {"csv type is a table, not text", "export", "text/csv", Icon::fileTable},
        {"calendar type is text", "invite", "text/calendar", Icon::fileText},
        {"type in capitals", "clip", "Audio/MPEG", Icon::fileAudio},
        {"image type", "clip", "image/x-icon", Icon::fileImage},
        {"nothing known", "blob", "application/octet-stream", Icon::file},
        {"no extension and no type", "README", std::nullopt, Icon::file},
    };
    for (const auto& c : cases) {
        // Names the failing row, since all rows share one expectation.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AttachmentKind::icon(c.filename, c.mimeType), c.expected);
    }
}

}  // namespace
}  // namespace velmo
