// Header values and body bytes as received: encoded words, parameters, address lists, charsets.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/content/mime_decoding.hpp"
#include "tools/fuzz/fuzz_contract.hpp"

namespace {

using velmo::fuzz::hasUpperCaseASCII;

using velmo::MIMEDecoding;
using velmo::isValidUTF8;

// Labels whose converters read bytes in different ways: stateful, multi-byte, and 16-bit.
constexpr std::array<std::string_view, 8> kCharsets = {"utf-8",     "iso-8859-1", "windows-1252", "shift_jis",
                                                       "iso-2022-jp", "gb18030",  "utf-16",       "utf-7"};

// Whatever the bytes and the label, known or not, the decoded text must be valid UTF-8. No label
// is passed as nullopt.
void checkDecodedText(std::string_view bytes, std::optional<std::string_view> charset) {
    VELMO_FUZZ_EXPECT(isValidUTF8(MIMEDecoding::decodeText(bytes, charset)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = velmo::fuzz::text(data, size);
    const auto [firstLine, rest] = velmo::fuzz::firstLineAndRest(input);

    // A charset name with a NUL byte in it names nothing, however it begins.
    const bool nameHoldsNUL = firstLine.find('\0') != std::string_view::npos;
    // Reads as an implication: if the name holds a NUL, no encoding may be found. Names without
    // one are not judged here.
    VELMO_FUZZ_EXPECT(!nameHoldsNUL || !MIMEDecoding::textEncoding(firstLine));
    checkDecodedText(input, std::nullopt);
    // The first line serves as the charset label of the rest, so the input chooses both label and
    // bytes.
    checkDecodedText(rest, firstLine);
    // The length picks the charset: 13 bytes give 13 % 8 = 5, which is "gb18030". One byte more or
    // less moves to a neighbour in the list.
    checkDecodedText(input, kCharsets[size % kCharsets.size()]);

    VELMO_FUZZ_EXPECT(isValidUTF8(MIMEDecoding::decodeEncodedWords(input)));
    if (const auto word = MIMEDecoding::decodeEncodedWord(input)) {
        VELMO_FUZZ_EXPECT(isValidUTF8(word->text));
        // The rest must be the tail of the input itself, starting inside it and ending at its last
        // byte. Pointers are compared, so an equal copy would fail.
        VELMO_FUZZ_EXPECT(word->rest.data() >= input.data() &&
                          word->rest.data() + word->rest.size() == input.data() + input.size());
    }
    // "=41" turns three characters into one byte and other characters stand for one byte each, so
    // the result cannot be longer than the input.
    VELMO_FUZZ_EXPECT(MIMEDecoding::decodeQEncoding(input).size() <= input.size());

    for (const auto& segment : MIMEDecoding::splitHeaderParameters(input)) VELMO_FUZZ_EXPECT(isValidUTF8(segment));
    const auto parameters = MIMEDecoding::parseHeaderParameters(input);
    VELMO_FUZZ_EXPECT(isValidUTF8(parameters.value) && !hasUpperCaseASCII(parameters.value));
    for (const auto& [name, value] : parameters.parameters) {
        // Only parameter names are held to lower case. Their values may depend on case, as a
        // boundary does, and need only be valid UTF-8.
        VELMO_FUZZ_EXPECT(!name.empty() && isValidUTF8(name) && !hasUpperCaseASCII(name));
        VELMO_FUZZ_EXPECT(isValidUTF8(value));
    }

    for (const auto& address : MIMEDecoding::parseAddressList(input)) {
        // A parsed address must look like an email address, whereas the raw pieces of
        // splitAddressList below need only be valid UTF-8.
        VELMO_FUZZ_EXPECT(isValidUTF8(address.email) && MIMEDecoding::isPlausibleEmail(address.email));
        // A display name with nothing in it must be absent, not empty.
        VELMO_FUZZ_EXPECT(!address.name || (!address.name->empty() && isValidUTF8(*address.name)));
    }
    for (const auto& piece : MIMEDecoding::splitAddressList(input)) VELMO_FUZZ_EXPECT(isValidUTF8(piece));
    if (const auto address = MIMEDecoding::parseAddress(input)) {
        VELMO_FUZZ_EXPECT(isValidUTF8(address->email) && MIMEDecoding::isPlausibleEmail(address->email));
    }
    for (const char mark : {',', ';', ':', '<'}) {
        if (const auto index = MIMEDecoding::firstUnquotedIndex(mark, input)) {
            // The range is tested before the index is used, and the byte found there must be the
            // mark that was asked for.
            VELMO_FUZZ_EXPECT(*index < input.size() && input[*index] == mark);
        }
    }
    if (const auto name = MIMEDecoding::cleanDisplayName(input)) {
        VELMO_FUZZ_EXPECT(!name->empty() && isValidUTF8(*name));
    }
    return 0;
}
