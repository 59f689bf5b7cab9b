#include "core/store/attachment.hpp"

#include "core/store/record_columns.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {

namespace {

using AttachmentKey = Attachment::CodingKeys;

constexpr std::string_view kAttachmentFetchAll = R"sql(
SELECT * FROM attachment WHERE account_id = :accountID AND message_id = :messageID ORDER BY attachment_id
)sql";

constexpr std::string_view kAttachmentLocalPath =
    "SELECT local_path FROM attachment\n"
    "WHERE account_id = :accountID AND message_id = :messageID AND attachment_id = :attachmentID "
    "AND local_path IS NOT NULL";

constexpr std::string_view kAttachmentInlineImagePath =
    "SELECT local_path FROM attachment\n"
    "WHERE account_id = :accountID AND message_id = :messageID AND local_path IS NOT NULL\n"
    "  AND trim(content_id, '<>') = :contentID";

// The content id without the angle brackets around it.
std::string_view attachmentBareContentID(std::string_view contentID) {
    const auto first = contentID.find_first_not_of("<>");
    if (first == std::string_view::npos) return {};
    const auto last = contentID.find_last_not_of("<>");
    return contentID.substr(first, last - first + 1);
}

std::string_view attachmentColumn(AttachmentKey key) { return rawValue(key); }

}  // namespace

RecordRow Attachment::toRow() const {
    using detail::columnValue;
    return detail::rowOf<AttachmentKey>(std::array<SqlValue, 8>{columnValue(accountID), columnValue(messageID),
                                                    columnValue(attachmentID), columnValue(filename),
                                                    columnValue(mimeType), columnValue(size), columnValue(contentID),
                                                    columnValue(localPath)});
}

Attachment Attachment::fromRow(const Row& row) {
    const detail::RowReader read(row, tableName);
    return Attachment{
        .accountID = read.text(attachmentColumn(AttachmentKey::accountID)),
        .messageID = read.text(attachmentColumn(AttachmentKey::messageID)),
        .attachmentID = read.text(attachmentColumn(AttachmentKey::attachmentID)),
        .filename = read.optionalText(attachmentColumn(AttachmentKey::filename)),
        .mimeType = read.optionalText(attachmentColumn(AttachmentKey::mimeType)),
        .size = read.optionalInt64(attachmentColumn(AttachmentKey::size)),
        .contentID = read.optionalText(attachmentColumn(AttachmentKey::contentID)),
        .localPath = read.optionalText(attachmentColumn(AttachmentKey::localPath)),
    };
}

std::vector<Attachment> Attachment::fetchAll(Connection& db, std::string_view accountID, std::string_view messageID) {
    return db.fetchAll(kAttachmentFetchAll, {{":accountID", accountID}, {":messageID", messageID}}, fromRow);
}

std::optional<std::string> Attachment::storedFilePath(Connection& db, std::string_view accountID,
                                                 std::string_view messageID, std::string_view attachmentID) {
    return db.fetchText(kAttachmentLocalPath,
                        {{":accountID", accountID}, {":messageID", messageID}, {":attachmentID", attachmentID}});
}

std::optional<std::string> Attachment::inlineImagePath(Connection& db, std::string_view accountID,
                                                       std::string_view messageID, std::string_view contentID) {
    return db.fetchText(kAttachmentInlineImagePath, {{":accountID", accountID},
                                                     {":messageID", messageID},
                                                     {":contentID", attachmentBareContentID(contentID)}});
}

}  // namespace velmo

std::size_t std::hash<velmo::Attachment>::operator()(const velmo::Attachment& a) const noexcept {
    return velmo::detail::hashFields(a.accountID, a.messageID, a.attachmentID, a.filename, a.mimeType, a.size,
                                     a.contentID, a.localPath);
}
