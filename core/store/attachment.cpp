#include "core/store/attachment.hpp"

#include "core/store/detail/record_columns.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {

namespace {

using AttachmentKey = Attachment::CodingKeys;

constexpr std::string_view kAttachmentFetchAll = R"sql(
SELECT * FROM attachment WHERE account_id = :accountID AND message_id = :messageID ORDER BY attachment_id
)sql";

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

}  // namespace velmo

std::size_t std::hash<velmo::Attachment>::operator()(const velmo::Attachment& a) const noexcept {
    return velmo::detail::hashFields(a.accountID, a.messageID, a.attachmentID, a.filename, a.mimeType, a.size,
                                     a.contentID, a.localPath);
}
