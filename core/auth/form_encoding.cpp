#include "core/auth/form_encoding.hpp"

#include <unicode/utf8.h>

#include "platform/url/url.hpp"

namespace velmo {
namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

bool isUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

std::string formEncodingPercentEncoded(std::string_view text) {
    if (!isUtf8(text)) return {};
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        if (isUnreserved(c)) {
            encoded += byte;
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0x0F];
        }
    }
    return encoded;
}

std::optional<std::string> formDecoded(std::string_view text) {
    std::string plain(text);
    for (char& c : plain) {
        if (c == '+') c = ' ';
    }
    return percentDecoded(plain);
}

}  // namespace

std::string formEncode(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string text;
    bool first = true;
    for (const auto& [name, value] : pairs) {
        if (!first) text += '&';
        first = false;
        text += formEncodingPercentEncoded(name);
        text += '=';
        text += formEncodingPercentEncoded(value);
    }
    return text;
}

std::map<std::string, std::string> parseForm(std::optional<std::string_view> text) {
    std::map<std::string, std::string> fields;
    std::string_view rest = text.value_or(std::string_view());
    while (!rest.empty()) {
        const auto ampersand = rest.find('&');
        const std::string_view piece = rest.substr(0, ampersand);
        rest = ampersand == std::string_view::npos ? std::string_view() : rest.substr(ampersand + 1);
        if (piece.empty()) continue;
        const auto equals = piece.find('=');
        const auto name = formDecoded(piece.substr(0, equals));
        if (!name) continue;
        if (equals == std::string_view::npos) {
            fields.insert_or_assign(*name, std::string());
            continue;
        }
        auto value = formDecoded(piece.substr(equals + 1));
        if (!value) continue;
        fields.insert_or_assign(*name, std::move(*value));
    }
    return fields;
}

}  // namespace velmo
