#include "core/content/mime_decoding.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace velmo {
namespace {

constexpr std::string_view kReplacement = "\uFFFD";

TEST(MIMEDecoding, NamesTheFixedEncodingsAndAsksTheRegistryForOthers) {
    const struct {
        const char* name;
        std::string_view charset;
        std::optional<TextEncoding> expected;
    } cases[] = {
        {"utf-8", "utf-8", TextEncoding::utf8()},
        {"utf8 in capitals with space and line breaks", " UTF8 \r\n", TextEncoding::utf8()},
        {"us-ascii", "US-ASCII", TextEncoding::ascii()},
        {"ascii", "ascii", TextEncoding::ascii()},
        {"iso-8859-1", "ISO-8859-1", TextEncoding::isoLatin1()},
        {"latin1", "latin1", TextEncoding::isoLatin1()},
        {"windows-1252", "Windows-1252", TextEncoding::windowsCP1252()},
        {"cp1252", "cp1252", TextEncoding::windowsCP1252()},
        {"an IANA alias of Latin-1 is the same encoding", "ISO_8859-1:1987", TextEncoding::isoLatin1()},
        {"empty", "", std::nullopt},
        {"only spaces", "   ", std::nullopt},
        {"unknown", "x-unknown", std::nullopt},
        {"a converter alias that IANA does not register", "ibm-5348", std::nullopt},
        {"a web label for Windows-1252", "x-cp1252", TextEncoding::windowsCP1252()},
        {"a web label for UTF-8", "unicode-1-1-utf-8", TextEncoding::utf8()},
        // The web reads these as Windows-1252; mail readers take them at their word.
        {"an IANA alias of ASCII", "ANSI_X3.4-1968", TextEncoding::ascii()},
        {"a short name of Latin-1", "l1", TextEncoding::isoLatin1()},
        {"a registered name cut short by a NUL", std::string_view("iso-8859-2\0junk", 15), std::nullopt},
        {"a fixed name followed by a NUL", std::string_view("utf-8\0", 6), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MIMEDecoding::textEncoding(c.charset), c.expected);
    }
    EXPECT_TRUE(MIMEDecoding::textEncoding("koi8-r").has_value());
    EXPECT_TRUE(MIMEDecoding::textEncoding("Shift_JIS").has_value());
}

TEST(MIMEDecoding, DecodesEveryCharsetOverUTF8Latin1AndASCII) {
    constexpr std::string_view utf8 = "\xC3\xA4";  // ä
    constexpr std::string_view latin1 = "\xE4";    // ä in Latin-1 and Windows-1252
    constexpr std::string_view cp1252Only = "\x80";  // € in Windows-1252, a C1 control in Latin-1
    constexpr std::string_view ascii = "plain text";
    const struct {
        const char* name;
        std::optional<std::string_view> charset;
        std::string_view bytes, expected;
    } cases[] = {
        {"none, utf-8", std::nullopt, utf8, "ä"},
        {"none, latin-1 falls back to windows-1252", std::nullopt, latin1, "ä"},
        {"none, windows-1252 byte", std::nullopt, cp1252Only, "€"},
        {"none, ascii", std::nullopt, ascii, ascii},
        {"iso-8859-1, valid utf-8 wins", "iso-8859-1", utf8, "ä"},
        {"iso-8859-1, latin-1", "iso-8859-1", latin1, "ä"},
        {"iso-8859-1, 0x80 stays latin-1", "iso-8859-1", cp1252Only, "\u0080"},
        {"iso-8859-1, ascii", "iso-8859-1", ascii, ascii},
        {"utf-8, utf-8", "utf-8", utf8, "ä"},
        {"utf-8, latin-1 is lossy, never windows-1252", "utf-8", latin1, kReplacement},
        {"utf-8, ascii", "utf-8", ascii, ascii},
        {"us-ascii, utf-8", "us-ascii", utf8, "ä"},
        {"us-ascii, latin-1 is lossy", "us-ascii", latin1, kReplacement},
        {"us-ascii, ascii", "us-ascii", ascii, ascii},
        {"windows-1252, utf-8 wins", "windows-1252", utf8, "ä"},
        {"windows-1252, latin-1", "windows-1252", latin1, "ä"},
        {"windows-1252, euro", "windows-1252", cp1252Only, "€"},
        {"windows-1252, ascii", "windows-1252", ascii, ascii},
        {"unknown, utf-8", "x-unknown", utf8, "ä"},
        {"unknown, latin-1 like no charset", "x-unknown", latin1, "ä"},
        {"unknown, windows-1252 like no charset", "x-unknown", cp1252Only, "€"},
        {"unknown, ascii", "x-unknown", ascii, ascii},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MIMEDecoding::decodeText(c.bytes, c.charset), c.expected);
    }
}

TEST(MIMEDecoding, UsesRegistryConvertersAndRepairsWhatTheyReject) {
    const struct {
        const char* name;
        std::optional<std::string_view> charset;
        std::string_view bytes, expected;
    } cases[] = {
        {"koi8-r", "koi8-r", "\xF0\xD2\xC9\xD7\xC5\xD4", "Привет"},
        {"charset in capitals with spaces", " KOI8-R ", "\xF0\xD2\xC9\xD7\xC5\xD4", "Привет"},
        // A declared charset whose conversion fails goes to the lossy reading, not Windows-1252.
        {"truncated shift_jis", "shift_jis", "ab\x81", "ab\uFFFD"},
        {"same byte undeclared", std::nullopt, "ab\x81", "ab\u0081"},
        // Pure ASCII still goes through a declared converter.
        {"ascii bytes as utf-16", "utf-16be", "AB", "\u4142"},
        {"odd ascii bytes as utf-16 fail to the lossy reading", "utf-16be", "A", "A"},
        // RFC 2781 section 4.3: utf-16 without a byte order mark is big-endian.
        {"utf-16 without a byte order mark", "utf-16", std::string_view("\0A", 2), "A"},
        {"utf-16 with a little-endian mark", "utf-16", std::string_view("\xFF\xFE" "A\0", 4), "A"},
        // Korean mail labelled euc-kr is written in its Windows-949 superset.
        {"a windows-949 syllable labelled euc-kr", "euc-kr", "\x8C\x63", "똠"},
        // One U+FFFD per maximal ill-formed subpart.
        {"truncated four-byte sequence", "utf-8", "x\xF0\x9F\x98y", "x\uFFFDy"},
        {"encoded surrogate", "utf-8", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MIMEDecoding::decodeText(c.bytes, c.charset), c.expected);
    }
}

TEST(MIMEDecoding, DecodesNoBytesToEmptyTextUnderEveryCharset) {
    for (const std::optional<std::string_view> charset :
         {std::optional<std::string_view>{}, std::optional<std::string_view>{"utf-8"},
          std::optional<std::string_view>{"us-ascii"}, std::optional<std::string_view>{"iso-8859-1"},
          std::optional<std::string_view>{"windows-1252"}, std::optional<std::string_view>{"utf-16"},
          std::optional<std::string_view>{"x-unknown"}}) {
        SCOPED_TRACE(std::string(charset.value_or("(none)")));
        EXPECT_EQ(MIMEDecoding::decodeText("", charset), "");
    }
}

}  // namespace
}  // namespace velmo
