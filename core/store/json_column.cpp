#include "core/store/json_column.hpp"

#include <exception>

#include <nlohmann/json.hpp>

#include "core/actions/action_payload.hpp"
#include "core/actions/label_action_payload.hpp"
#include "core/sending/send_payload.hpp"
#include "core/store/detail/json_column_reading.hpp"
#include "core/store/detail/store_logger.hpp"
#include "core/store/json_fields.hpp"
#include "core/todos/todo_sync_record.hpp"
#include "platform/log/logger.hpp"

namespace velmo {

namespace {

constexpr std::string_view kUnencodable = "null";

template <class T>
std::string encode(const T& value) noexcept {
    try {
        return columnWriter().write(nlohmann::json(value));
    } catch (const std::exception&) {
        return std::string(kUnencodable);
    }
}

template <class T, class Convert>
std::optional<T> decode(const std::optional<std::string>& text, Convert convert) noexcept {
    if (!text) return std::nullopt;
    try {
        return convert(columnReader().read(*text));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

template <class T>
T readStrictly(const nlohmann::json& json) {
    return json.get<T>();
}

// A payload's text is parsed whole before its members are read, keys it ignores included, and
// the parsed value is walked recursively, a stack frame per level. The stored forms nest a handful
// of levels; text nested deeper than this is no payload, and is refused before it is built.
constexpr std::size_t kMaximumPayloadDepth = 128;

bool nestsDeeperThan(std::string_view text, std::size_t limit) noexcept {
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

template <class T>
std::optional<T> decodePayload(const std::optional<std::string>& text) noexcept {
    if (text && nestsDeeperThan(*text, kMaximumPayloadDepth)) return std::nullopt;
    return decode<T>(text, readStrictly<T>);
}

std::vector<MailAddress> addressList(const nlohmann::json& json) {
    std::vector<MailAddress> addresses;
    addresses.reserve(JSONFields::array(json).size());
    for (const nlohmann::json& element : json) addresses.push_back(element.get<MailAddress>());
    return addresses;
}

std::map<std::string, std::string> headerMap(const nlohmann::json& json) {
    std::map<std::string, std::string> headers;
    for (const auto& [name, value] : JSONFields::object(json).items()) headers.emplace(name, JSONFields::string(value));
    return headers;
}

}  // namespace

std::string JSONColumnWriter::write(const nlohmann::json& value) const {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::json JSONColumnReader::read(std::string_view text) const { return nlohmann::json::parse(text); }

const JSONColumnWriter& columnWriter() noexcept {
    static const JSONColumnWriter writer;
    return writer;
}

const JSONColumnReader& columnReader() noexcept {
    static const JSONColumnReader reader;
    return reader;
}

std::string encodeSendPayloadColumn(const SendPayload& payload) noexcept { return encode(payload); }
std::string encodeActionPayloadColumn(const ActionPayload& payload) noexcept { return encode(payload); }
std::string encodeLabelActionPayloadColumn(const LabelActionPayload& payload) noexcept { return encode(payload); }
std::string encodeStringListColumn(const std::vector<std::string>& texts) noexcept { return encode(texts); }
std::string encodeAddressListColumn(const std::vector<MailAddress>& addresses) noexcept { return encode(addresses); }
std::string encodeJSONString(std::string_view text) noexcept { return encode(std::string(text)); }
std::string encodeAddressColumn(const MailAddress& address) noexcept { return encode(address); }
std::string encodeHeadersColumn(const std::map<std::string, std::string>& headers) noexcept { return encode(headers); }

std::string encodeTodoSyncRecordColumn(const TodoSyncRecord& record) noexcept {
    try {
        return columnWriter().write(nlohmann::json(record));
    } catch (const std::exception& error) {
        // Rows already queued may hold "null", so the text stays; the lost to-do must not go unseen.
        detail::storeLogger().error("To-do %{public}s could not be encoded for sync: %{public}s", record.id, error.what());
        return std::string(kUnencodable);
    }
}

std::optional<SendPayload> decodeSendPayloadColumn(const std::optional<std::string>& text) noexcept {
    return decodePayload<SendPayload>(text);
}

std::optional<ActionPayload> decodeActionPayloadColumn(const std::optional<std::string>& text) noexcept {
    return decodePayload<ActionPayload>(text);
}

std::optional<LabelActionPayload> decodeLabelActionPayloadColumn(const std::optional<std::string>& text) noexcept {
    return decodePayload<LabelActionPayload>(text);
}

std::optional<std::vector<MailAddress>> decodeAddressListColumn(const std::optional<std::string>& text) noexcept {
    return decode<std::vector<MailAddress>>(text, addressList);
}

std::optional<std::vector<std::string>> decodeStringListColumn(const std::optional<std::string>& text) noexcept {
    return decode<std::vector<std::string>>(text, JSONFields::strings);
}

std::optional<MailAddress> decodeAddressColumn(const std::optional<std::string>& text) noexcept {
    return decode<MailAddress>(text, readStrictly<MailAddress>);
}

std::optional<std::map<std::string, std::string>> decodeHeadersColumn(const std::optional<std::string>& text) noexcept {
    return decode<std::map<std::string, std::string>>(text, headerMap);
}

namespace detail {

MailAddress readAddressColumn(std::string_view text) { return columnReader().read(text).get<MailAddress>(); }
std::vector<MailAddress> readAddressListColumn(std::string_view text) { return addressList(columnReader().read(text)); }
std::vector<std::string> readStringListColumn(std::string_view text) {
    return JSONFields::strings(columnReader().read(text));
}
std::map<std::string, std::string> readHeadersColumn(std::string_view text) {
    return headerMap(columnReader().read(text));
}

}  // namespace detail

}  // namespace velmo
