#pragma once
// The one text form of every JSON column and stored payload: compact JSON whose object members are
// in ascending key order, "[]" and "{}" for an empty list and map. Queries elsewhere search these
// texts with LIKE and instr as well as with SQLite's JSON functions, so the exact text is part of
// the stored format. Encoders give "null" for a value that cannot be encoded; decoders give absent
// for absent text and for text that is not JSON of their type, which for the payloads includes
// text nested more than 128 levels deep (their stored forms nest a handful).
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/store/mail_address.hpp"

namespace velmo {

// The shared writer: compact, members in ascending key order (the JSON library keeps object keys
// sorted), invalid UTF-8 in a text replaced by U+FFFD.
class JSONColumnWriter {
public:
    [[nodiscard]] std::string write(const nlohmann::json& value) const;
};

// The shared reader: plain JSON parsing; throws the JSON library's parse_error.
class JSONColumnReader {
public:
    [[nodiscard]] nlohmann::json read(std::string_view text) const;
};

// Made once on first use, from any thread; never released.
[[nodiscard]] const JSONColumnWriter& columnWriter() noexcept;
[[nodiscard]] const JSONColumnReader& columnReader() noexcept;

// The text of a value that cannot be encoded.
inline constexpr std::string_view kUnencodableColumn = "null";

// A payload's text is parsed whole before its members are read, keys it ignores included, and
// the parsed value is walked recursively, a stack frame per level. The stored forms nest a handful
// of levels; text nested deeper than this is no payload, and is refused before it is built.
inline constexpr std::size_t kMaximumPayloadDepth = 128;
[[nodiscard]] bool nestsDeeperThan(std::string_view text, std::size_t limit) noexcept;

[[nodiscard]] std::string encodeStringListColumn(const std::vector<std::string>& texts) noexcept;
[[nodiscard]] std::string encodeAddressListColumn(const std::vector<MailAddress>& addresses) noexcept;
// A single text exactly as it appears as an element of an encoded list, quotation marks included,
// so that instr() over a list column matches whole elements only.
[[nodiscard]] std::string encodeJSONString(std::string_view text) noexcept;
[[nodiscard]] std::string encodeAddressColumn(const MailAddress& address) noexcept;
[[nodiscard]] std::string encodeHeadersColumn(const std::map<std::string, std::string>& headers) noexcept;

[[nodiscard]] std::optional<std::vector<MailAddress>> decodeAddressListColumn(
    const std::optional<std::string>& text) noexcept;
[[nodiscard]] std::optional<std::vector<std::string>> decodeStringListColumn(
    const std::optional<std::string>& text) noexcept;
[[nodiscard]] std::optional<MailAddress> decodeAddressColumn(const std::optional<std::string>& text) noexcept;
[[nodiscard]] std::optional<std::map<std::string, std::string>> decodeHeadersColumn(
    const std::optional<std::string>& text) noexcept;

}  // namespace velmo
