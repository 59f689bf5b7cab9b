#include "core/content/mime_decoding.hpp"

#include "platform/text/utf8_text.hpp"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

namespace velmo {
namespace {

// Converter names as the converter library spells them canonically, so that an IANA alias
// ("ISO_8859-1:1987", "ansi_x3.4-1968") compares equal to the fixed encodings.
constexpr const char* kUTF8 = "UTF-8";
constexpr const char* kASCII = "US-ASCII";
constexpr const char* kISOLatin1 = "ISO-8859-1";
constexpr const char* kWindowsCP1252 = "ibm-5348_P100-1997";

using Converter = std::unique_ptr<UConverter, decltype(&ucnv_close)>;

// A strict conversion: any byte sequence the encoding does not define makes it fail.
std::optional<std::string> convertStrictly(std::string_view bytes, const TextEncoding& encoding) {
    // Each byte yields at most one surrogate pair, and the count must fit ICU's int32 lengths.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 2 - 1)) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const Converter converter(ucnv_open(encoding.converterName.c_str(), &status), ucnv_close);
    if (U_FAILURE(status)) return std::nullopt;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) return std::nullopt;

    const auto sourceLength = static_cast<std::int32_t>(bytes.size());
    std::u16string units(static_cast<std::size_t>(sourceLength) * 2 + 1, u'\0');
    const std::int32_t unitCount = ucnv_toUChars(converter.get(), units.data(), static_cast<std::int32_t>(units.size()),
                                                 bytes.data(), sourceLength, &status);
    if (U_FAILURE(status)) return std::nullopt;

    std::int32_t byteCount = 0;
    u_strToUTF8WithSub(nullptr, 0, &byteCount, units.data(), unitCount, 0xFFFD, nullptr, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
    status = U_ZERO_ERROR;
    std::string text(static_cast<std::size_t>(byteCount), '\0');
    u_strToUTF8WithSub(text.data(), byteCount, &byteCount, units.data(), unitCount, 0xFFFD, nullptr, &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) return std::nullopt;
    return text;
}

// A charset label and the converter it names, the labels written space-separated.
struct LabelledEncoding {
    std::string_view converter;
    std::string_view labels;
};

// The Encoding Standard's table of names and labels (https://encoding.spec.whatwg.org/#names-and-labels),
// which browsers resolve and which mail carries as well: cp1250, sjis, x-gbk, x-mac-roman, ...
// Left out, and so left to the IANA registry: the spellings of ASCII and Latin-1, which the
// standard reads as Windows-1252 but mail readers take at their word; "utf-16", which in mail
// means big-endian without a byte order mark (RFC 2781 section 4.3); the "replacement" labels,
// which browsers refuse for script safety while mail readers decode ISO-2022-KR and HZ; and
// x-user-defined, which no converter implements. The standard's euc-kr is Windows-949, the
// superset that Korean mail is written in.
constexpr LabelledEncoding kWebLabels[] = {
    {"UTF-8", "unicode-1-1-utf-8 unicode11utf8 unicode20utf8 utf-8 utf8 x-unicode20utf8"},
    {"IBM866", "866 cp866 csibm866 ibm866"},
    {"ISO-8859-2", "csisolatin2 iso-8859-2 iso-ir-101 iso8859-2 iso88592 iso_8859-2 iso_8859-2:1987 l2 latin2"},
    {"ISO-8859-3", "csisolatin3 iso-8859-3 iso-ir-109 iso8859-3 iso88593 iso_8859-3 iso_8859-3:1988 l3 latin3"},
    {"ISO-8859-4", "csisolatin4 iso-8859-4 iso-ir-110 iso8859-4 iso88594 iso_8859-4 iso_8859-4:1988 l4 latin4"},
    {"ISO-8859-5",
     "csisolatincyrillic cyrillic iso-8859-5 iso-ir-144 iso8859-5 iso88595 iso_8859-5 iso_8859-5:1988"},
    {"ISO-8859-6",
     "arabic asmo-708 csiso88596e csiso88596i csisolatinarabic ecma-114 iso-8859-6 iso-8859-6-e iso-8859-6-i "
     "iso-ir-127 iso8859-6 iso88596 iso_8859-6 iso_8859-6:1987"},
    {"ISO-8859-7",
     "csisolatingreek ecma-118 elot_928 greek greek8 iso-8859-7 iso-ir-126 iso8859-7 iso88597 iso_8859-7 "
     "iso_8859-7:1987 sun_eu_greek"},
    {"ISO-8859-8",
     "csiso88598e csisolatinhebrew hebrew iso-8859-8 iso-8859-8-e iso-ir-138 iso8859-8 iso88598 iso_8859-8 "
     "iso_8859-8:1988 visual"},
    {"ISO-8859-8-I", "csiso88598i iso-8859-8-i logical"},
    {"ISO-8859-10", "csisolatin6 iso-8859-10 iso-ir-157 iso8859-10 iso885910 l6 latin6"},
    {"ISO-8859-13", "iso-8859-13 iso8859-13 iso885913"},
    {"ISO-8859-14", "iso-8859-14 iso8859-14 iso885914"},
    {"ISO-8859-15", "csisolatin9 iso-8859-15 iso8859-15 iso885915 iso_8859-15 l9"},
    {"ISO-8859-16", "iso-8859-16"},
    {"KOI8-R", "cskoi8r koi koi8 koi8-r koi8_r"},
    {"KOI8-U", "koi8-ru koi8-u"},
    {"macintosh", "csmacintosh mac macintosh x-mac-roman"},
    {"windows-874", "dos-874 iso-8859-11 iso8859-11 iso885911 tis-620 windows-874"},
    {"windows-1250", "cp1250 windows-1250 x-cp1250"},
    {"windows-1251", "cp1251 windows-1251 x-cp1251"},
    {"windows-1252", "cp1252 windows-1252 x-cp1252"},
    {"windows-1253", "cp1253 windows-1253 x-cp1253"},
    {"windows-1254",
     "cp1254 csisolatin5 iso-8859-9 iso-ir-148 iso8859-9 iso88599 iso_8859-9 iso_8859-9:1989 l5 latin5 "
     "windows-1254 x-cp1254"},
    {"windows-1255", "cp1255 windows-1255 x-cp1255"},
    {"windows-1256", "cp1256 windows-1256 x-cp1256"},
    {"windows-1257", "cp1257 windows-1257 x-cp1257"},
    {"windows-1258", "cp1258 windows-1258 x-cp1258"},
    {"x-mac-cyrillic", "x-mac-cyrillic x-mac-ukrainian"},
    {"GBK", "chinese csgb2312 csiso58gb231280 gb2312 gb_2312 gb_2312-80 gbk iso-ir-58 x-gbk"},
    {"gb18030", "gb18030"},
    {"Big5", "big5 big5-hkscs cn-big5 csbig5 x-x-big5"},
    {"EUC-JP", "cseucpkdfmtjapanese euc-jp x-euc-jp"},
    {"ISO-2022-JP", "csiso2022jp iso-2022-jp"},
    {"Shift_JIS", "csshiftjis ms932 ms_kanji shift-jis shift_jis sjis windows-31j x-sjis"},
    {"windows-949",
     "cseuckr csksc56011987 euc-kr iso-ir-149 korean ks_c_5601-1987 ks_c_5601-1989 ksc5601 ksc_5601 windows-949"},
    {"UTF-16BE", "unicodefffe utf-16be"},
    {"UTF-16LE", "csunicode iso-10646-ucs-2 ucs-2 unicode unicodefeff utf-16le"},
    // Windows code page names of the same East Asian encodings, which neither table registers but
    // which Windows mailers write.
    {"Shift_JIS", "cp932"},
    {"GBK", "cp936"},
    {"windows-949", "cp949"},
    {"Big5", "cp950"},
};

std::optional<std::string_view> labelledConverter(std::string_view label) noexcept {
    for (const LabelledEncoding& encoding : kWebLabels) {
        std::string_view labels = encoding.labels;
        while (!labels.empty()) {
            const std::size_t space = labels.find(' ');
            if (labels.substr(0, space) == label) return encoding.converter;
            if (space == std::string_view::npos) break;
            labels.remove_prefix(space + 1);
        }
    }
    return std::nullopt;
}

bool isPureASCII(std::string_view bytes) noexcept {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

TextEncoding TextEncoding::utf8() { return {kUTF8}; }
TextEncoding TextEncoding::ascii() { return {kASCII}; }
TextEncoding TextEncoding::isoLatin1() { return {kISOLatin1}; }
TextEncoding TextEncoding::windowsCP1252() { return {kWindowsCP1252}; }

std::optional<TextEncoding> MIMEDecoding::textEncoding(std::string_view charset) noexcept {
    const std::string name = lowercased(trimWhitespaceAndNewlines(lossyUTF8(charset)));
    // The converter library takes names as C strings, which a NUL would cut short.
    if (name.empty() || name.find('\0') != std::string::npos) return std::nullopt;
    if (name == "utf-8" || name == "utf8") return TextEncoding::utf8();
    if (name == "us-ascii" || name == "ascii") return TextEncoding::ascii();
    if (name == "iso-8859-1" || name == "latin1") return TextEncoding::isoLatin1();
    if (name == "windows-1252" || name == "cp1252") return TextEncoding::windowsCP1252();

    UErrorCode status = U_ZERO_ERROR;
    if (const auto converterName = labelledConverter(name)) {
        const Converter converter(ucnv_open(std::string(*converterName).c_str(), &status), ucnv_close);
        if (U_FAILURE(status)) return std::nullopt;
        const char* canonical = ucnv_getName(converter.get(), &status);
        if (U_FAILURE(status) || canonical == nullptr) return std::nullopt;
        return TextEncoding{canonical};
    }

    // Beyond those labels only names registered with IANA count; the converter library's own
    // aliases ("ibm-5348") are not charset names a message may declare.
    const char* canonical = ucnv_getCanonicalName(name.c_str(), "IANA", &status);
    if (U_FAILURE(status) || canonical == nullptr) return std::nullopt;
    const Converter converter(ucnv_open(canonical, &status), ucnv_close);
    if (U_FAILURE(status)) return std::nullopt;
    return TextEncoding{canonical};
}

std::string MIMEDecoding::decodeText(std::string_view bytes, std::optional<std::string_view> charset) noexcept {
    const std::optional<TextEncoding> declared = charset ? textEncoding(*charset) : std::nullopt;
    const bool declaredOther = declared && *declared != TextEncoding::utf8() && *declared != TextEncoding::ascii();

    if (declaredOther) {
        if (isPureASCII(bytes)) {
            if (auto text = convertStrictly(bytes, *declared)) return std::move(*text);
            return lossyUTF8(bytes);
        }
        // Mail often declares a legacy charset over text that is really UTF-8; valid UTF-8 wins.
        if (isValidUTF8(bytes)) return std::string(bytes);
        if (auto text = convertStrictly(bytes, *declared)) return std::move(*text);
        return lossyUTF8(bytes);
    }
    if (isValidUTF8(bytes)) return std::string(bytes);
    // Undeclared 8-bit text is most often Windows-1252; a declared charset is never second-guessed.
    if (!declared) {
        if (auto text = convertStrictly(bytes, TextEncoding::windowsCP1252())) return std::move(*text);
    }
    return lossyUTF8(bytes);
}

}  // namespace velmo
