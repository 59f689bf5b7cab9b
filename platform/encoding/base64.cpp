#include "platform/encoding/base64.hpp"

#include <array>
#include <cstdint>

namespace velmo {
namespace {

constexpr std::string_view kStandardAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kUrlAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

constexpr int kNotInAlphabet = -1;

using DecodingTable = std::array<int, 256>;

constexpr DecodingTable makeDecodingTable(std::string_view alphabet) {
    DecodingTable table{};
    for (auto& value : table) value = kNotInAlphabet;
    for (std::size_t i = 0; i < alphabet.size(); ++i) {
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);
    }
    return table;
}

constexpr DecodingTable kStandardDecoding = makeDecodingTable(kStandardAlphabet);
constexpr DecodingTable kUrlDecoding = makeDecodingTable(kUrlAlphabet);

std::string_view alphabetLetters(Base64::Alphabet alphabet) noexcept {
    return alphabet == Base64::Alphabet::url ? kUrlAlphabet : kStandardAlphabet;
}

const DecodingTable& decoding(Base64::Alphabet alphabet) noexcept {
    return alphabet == Base64::Alphabet::url ? kUrlDecoding : kStandardDecoding;
}

int base64ValueOf(const DecodingTable& table, char c) noexcept { return table[static_cast<unsigned char>(c)]; }

}  // namespace

std::string Base64::encode(std::string_view bytes, Alphabet alphabet, Filling filling) {
    const std::string_view letter = alphabetLetters(alphabet);
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = (std::uint32_t(std::uint8_t(bytes[i])) << 16) |
                                    (std::uint32_t(std::uint8_t(bytes[i + 1])) << 8) | std::uint8_t(bytes[i + 2]);
        out += letter[(group >> 18) & 0x3F];
        out += letter[(group >> 12) & 0x3F];
        out += letter[(group >> 6) & 0x3F];
        out += letter[group & 0x3F];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t group = std::uint32_t(std::uint8_t(bytes[i])) << 16;
        if (rest == 2) group |= std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
        out += letter[(group >> 18) & 0x3F];
        out += letter[(group >> 12) & 0x3F];
        if (rest == 2) out += letter[(group >> 6) & 0x3F];
        if (filling == Filling::padded) out.append(3 - rest, '=');
    }
    return out;
}

std::optional<std::string> Base64::decodeStrict(std::string_view text, Alphabet alphabet) {
    const DecodingTable& table = decoding(alphabet);
    const std::size_t paddedSize = (text.size() + 3) / 4 * 4;
    std::string bytes;  // not reserved: a failing text may stop long before its end
    for (std::size_t i = 0; i < paddedSize; i += 4) {
        const bool last = i + 4 == paddedSize;
        int padding = 0;
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = i + k < text.size() ? text[i + k] : '=';
            if (c == '=') {
                // Filling may only close the final group, after at least two characters.
                if (!last || k < 2) return std::nullopt;
                ++padding;
                group <<= 6;
                continue;
            }
            if (padding > 0) return std::nullopt;
            const int value = base64ValueOf(table, c);
            if (value == kNotInAlphabet) return std::nullopt;
            group = (group << 6) | static_cast<std::uint32_t>(value);
        }
        bytes += static_cast<char>((group >> 16) & 0xFF);
        if (padding < 2) bytes += static_cast<char>((group >> 8) & 0xFF);
        if (padding < 1) bytes += static_cast<char>(group & 0xFF);
    }
    return bytes;
}

std::optional<std::string> Base64::decodeSkippingUnknown(std::string_view text, Alphabet alphabet) {
    const DecodingTable& table = decoding(alphabet);
    std::string out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t group = 0;
    std::size_t letters = 0;
    std::size_t filling = 0;
    for (const char c : text) {
        if (c == '=') {
            ++filling;
            continue;
        }
        const int value = base64ValueOf(table, c);
        if (value == kNotInAlphabet) continue;
        if (filling > 0) return std::nullopt;
        group = (group << 6) | static_cast<std::uint32_t>(value);
        ++letters;
        if (letters % 4 == 0) {
            out += static_cast<char>((group >> 16) & 0xFF);
            out += static_cast<char>((group >> 8) & 0xFF);
            out += static_cast<char>(group & 0xFF);
            group = 0;
        }
    }
    const std::size_t rest = letters % 4;
    if (filling > 2 || rest == 1 || (letters + filling) % 4 != 0) return std::nullopt;
    if (rest == 2) {
        out += static_cast<char>((group >> 4) & 0xFF);
    } else if (rest == 3) {
        out += static_cast<char>((group >> 10) & 0xFF);
        out += static_cast<char>((group >> 2) & 0xFF);
    }
    return out;
}

}  // namespace velmo
