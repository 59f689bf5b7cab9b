#include "core/sync/attachment_download.hpp"

#include "core/content/parsed_body.hpp"
#include "core/gmail/gmail_error.hpp"
#include "core/store/attachment.hpp"
#include "core/sync/attachment_download_error.hpp"
#include "core/sync/sync_error.hpp"
#include "platform/files/temporary_directory.hpp"

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>

namespace velmo {
namespace {

std::string attachmentDownloadTestRead(const std::filesystem::path& file) {
    std::ifstream input(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(input), {});
}

TEST(AttachmentDownload, NamesFoldersByFNV1a) {
    const struct {
        std::string id, expected;
    } cases[] = {
        {"", "cbf29ce484222325"},
        {"a", "af63dc4c8601ec8c"},
        {"foobar", "85944171f73967e8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(AttachmentDownload::folderName(c.id), c.expected);
    }
    EXPECT_EQ(AttachmentDownload::key("m1", "ANGjdJ"), std::string("m1\x1F" "ANGjdJ"));
}

TEST(AttachmentDownload, FindsTheRowsAttachmentInARefetchedMessage) {
    const std::vector<ParsedAttachment> attachments = {
        {.partID = "1", .filename = "logo.png", .mimeType = "image/png", .size = 10, .isInline = true,
         .remoteID = "R-logo"},
        {.partID = "2", .filename = "Report.pdf", .mimeType = "application/pdf", .size = 300, .remoteID = "R-new"},
        {.filename = "notes.txt", .mimeType = "text/plain", .size = 5, .data = "hello"},
        {.mimeType = "application/octet-stream"},
    };
    const auto row = [](std::string id, std::optional<std::string> name, std::optional<std::string> type,
                        std::optional<std::int64_t> size) {
        return Attachment{.accountID = "acc", .messageID = "m1", .attachmentID = std::move(id),
                          .filename = std::move(name), .mimeType = std::move(type), .size = size};
    };
    const struct {
        const char* name;
        Attachment row;
        std::optional<std::size_t> expected;
    } cases[] = {
        {"by remote id", row("R-logo", "other", std::nullopt, std::nullopt), 0},
        {"by position without a part id", row("part-2", std::nullopt, std::nullopt, std::nullopt), 2},
        {"a part id is not a position", row("part-1", "x.bin", std::nullopt, std::nullopt), std::nullopt},
        {"a stale id by name, type and size", row("R-old", "Report.pdf", "application/pdf", 300), 1},
        {"a row without type and size takes any", row("R-old", "Report.pdf", std::nullopt, std::nullopt), 1},
        {"a different size", row("R-old", "Report.pdf", "application/pdf", 301), std::nullopt},
        {"inline parts are not matched by name", row("R-old", "logo.png", std::nullopt, std::nullopt), std::nullopt},
        {"two absent names match", row("R-old", std::nullopt, "application/octet-stream", std::nullopt), 3},
        {"an attachment without a size needs a row without one",
         row("R-old", std::nullopt, "application/octet-stream", 7), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = AttachmentDownload::match(attachments, c.row);
        if (c.expected) {
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(*found, attachments[*c.expected]);
        } else {
            EXPECT_FALSE(found.has_value());
        }
    }
}

TEST(AttachmentDownload, WritesFilesForTheOwnerOnlyAndReplacesThemWhole) {
    TemporaryDirectory folder;
    const auto file = folder.file("run.sh");
    const mode_t previous = ::umask(0);
    AttachmentDownload::writeFile(file, "#!/bin/sh\n");
    ::umask(previous);
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(attachmentDownloadTestRead(file), "#!/bin/sh\n");

    AttachmentDownload::writeFile(file, std::string("second\0bytes", 12));
    EXPECT_EQ(attachmentDownloadTestRead(file), std::string("second\0bytes", 12));

    std::filesystem::create_directory(folder.file("taken"));
    EXPECT_THROW(AttachmentDownload::writeFile(folder.file("taken"), "x"), std::filesystem::filesystem_error);
    EXPECT_THROW(AttachmentDownload::writeFile(folder.file("missing/file"), "x"), std::filesystem::filesystem_error);
    // Neither failure leaves a temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2);
}

TEST(AttachmentDownloadError, MapsEveryErrorToOneCase) {
    using Case = AttachmentDownloadError::Case;
    const struct {
        const char* name;
        std::exception_ptr error;
        Case expected;
    } cases[] = {
        {"itself", std::make_exception_ptr(AttachmentDownloadError(Case::unavailable)), Case::unavailable},
        {"sync offline", std::make_exception_ptr(SyncError::offline()), Case::offline},
        {"sync needs a sign-in", std::make_exception_ptr(SyncError::needsReauth()), Case::needsReauth},
        {"other sync errors", std::make_exception_ptr(SyncError::notReady()), Case::failed},
        {"gmail offline", std::make_exception_ptr(GmailError::offline()), Case::offline},
        {"gmail 404", std::make_exception_ptr(GmailError::api(404, std::nullopt, std::nullopt)), Case::notFound},
        {"gmail 403", std::make_exception_ptr(GmailError::api(403, std::nullopt, std::nullopt)), Case::failed},
        {"no internet", std::make_exception_ptr(GmailError::transport(UrlError::Code::notConnectedToInternet)),
         Case::offline},
        {"connection lost", std::make_exception_ptr(GmailError::transport(UrlError::Code::networkConnectionLost)),
         Case::offline},
        {"time-out", std::make_exception_ptr(GmailError::transport(UrlError::Code::timedOut)), Case::failed},
        {"gmail needs a sign-in", std::make_exception_ptr(GmailError::needsReauth()), Case::needsReauth},
        {"gmail not found", std::make_exception_ptr(GmailError::notFound()), Case::notFound},
        {"gmail server", std::make_exception_ptr(GmailError::server(503)), Case::failed},
        {"anything else", std::make_exception_ptr(std::runtime_error("disk")), Case::failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AttachmentDownloadError::from(c.error).which(), c.expected);
    }
}

}  // namespace
}  // namespace velmo
