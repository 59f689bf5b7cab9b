#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/store/record_row.hpp"
#include "platform/enums/raw_value.hpp"

namespace velmo {

class Connection;
class Row;

// One attachment of a message, with its downloaded file once there is one.
struct Attachment {
    std::string accountID{};
    std::string messageID{};
    std::string attachmentID{};
    std::optional<std::string> filename{};
    std::optional<std::string> mimeType{};
    std::optional<std::int64_t> size{};
    std::optional<std::string> contentID{};  // how an HTML body refers to an inline image
    std::optional<std::string> localPath{};  // absent until the file is downloaded

    static constexpr std::string_view tableName = "attachment";
    enum class CodingKeys { accountID, messageID, attachmentID, filename, mimeType, size, contentID, localPath };
    static constexpr std::array primaryKey{CodingKeys::accountID, CodingKeys::messageID, CodingKeys::attachmentID};

    [[nodiscard]] RecordRow toRow() const;
    [[nodiscard]] static Attachment fromRow(const Row& row);

    // By attachment id, ascending.
    [[nodiscard]] static std::vector<Attachment> fetchAll(Connection& db, std::string_view accountID,
                                                          std::string_view messageID);
    // The downloaded file of one attachment; absent until it has one.
    [[nodiscard]] static std::optional<std::string> storedFilePath(Connection& db, std::string_view accountID,
                                                              std::string_view messageID,
                                                              std::string_view attachmentID);
    // The downloaded file of the message's inline part with that content id. The stored id and
    // the given one may each carry the enclosing "<" and ">" (RFC 2392 section 2) or not.
    [[nodiscard]] static std::optional<std::string> inlineImagePath(Connection& db, std::string_view accountID,
                                                                    std::string_view messageID,
                                                                    std::string_view contentID);

    bool operator==(const Attachment&) const = default;
};

template <>
struct RawNames<Attachment::CodingKeys> {
    using K = Attachment::CodingKeys;
    static constexpr std::pair<K, std::string_view> table[] = {
        {K::accountID, "account_id"},
        {K::messageID, "message_id"},
        {K::attachmentID, "attachment_id"},
        {K::filename, "filename"},
        {K::mimeType, "mime_type"},
        {K::size, "size"},
        {K::contentID, "content_id"},
        {K::localPath, "local_path"},
    };
};

}  // namespace velmo

template <>
struct std::hash<velmo::Attachment> {
    std::size_t operator()(const velmo::Attachment& attachment) const noexcept;
};
