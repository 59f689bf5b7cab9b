/*
 * Turns lists, addresses and header maps into the JSON text of their columns and back. The
 * encoders share one function, and so one text form. Reading comes in two kinds: the decode
 * functions answer absent when anything fails, while those in detail let the exception reach the
 * caller. Both kinds use the same conversions, so they accept the same texts.
 */
#include "core/store/json_column.hpp"

#include <exception>

#include <nlohmann/json.hpp>

#include "core/store/detail/json_column_reading.hpp"
#include "core/store/json_column_coding.hpp"
#include "core/store/json_fields.hpp"

namespace velmo {

namespace {

// The function is noexcept, so the catch has to cover both parsing and conversion. A failed
// allocation also derives from std::exception and so gives absent too.
template <class T, class Convert>
std::optional<T> decode(const std::optional<std::string>& text, Convert convert) noexcept {
    if (!text) return std::nullopt;
    try {
        return convert(columnReader().read(*text));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Gives the library's get the shape of a plain function, so it can be passed to decode as the
// conversion.
template <class T>
T readStrictly(const nlohmann::json& json) {
    return json.get<T>();
}

std::vector<MailAddress> addressList(const nlohmann::json& json) {
    std::vector<MailAddress> addresses;
    addresses.reserve(JSONFields::array(json).size());
    // A conversion that throws abandons the whole list; no shortened list is returned.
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

// Counts open brackets in one pass without building anything. Depth equal to the limit is
// accepted: with a limit of 2, "[[]]" passes and "[[[" is refused at its third bracket. Brackets
// inside strings do not count. Whether the text is valid JSON, or its brackets match in kind, is
// left to the parser.
bool nestsDeeperThan(std::string_view text, std::size_t limit) noexcept {
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // The character after a backslash is passed over, so \" does not end the string, while
            // in \\" the second backslash is the one passed over and the quotation mark does end
            // it.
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
            // The depth is unsigned, so it is lowered only when above zero. Otherwise the stray
            // closers in "]][" would wrap it round to a huge number and the opener would look too
            // deep.
            --depth;
        }
    }
    return false;
}

std::string encodeStringListColumn(const std::vector<std::string>& texts) noexcept { return encodeColumnValue(texts); }
std::string encodeAddressListColumn(const std::vector<MailAddress>& addresses) noexcept { return encodeColumnValue(addresses); }
// Uses the same encoder as the lists, so quotation marks and backslashes are escaped identically
// and the result can be found inside a list's text.
std::string encodeJSONString(std::string_view text) noexcept { return encodeColumnValue(std::string(text)); }
std::string encodeAddressColumn(const MailAddress& address) noexcept { return encodeColumnValue(address); }
std::string encodeHeadersColumn(const std::map<std::string, std::string>& headers) noexcept { return encodeColumnValue(headers); }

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

// From here on a failure throws, for callers that must tell a broken column from an absent one.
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
