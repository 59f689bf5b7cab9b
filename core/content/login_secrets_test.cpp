#include "core/content/login_secrets.hpp"

#include "core/content/detail/login_secrets_anchors.hpp"
#include "platform/text/repeated_text.hpp"

#include <gtest/gtest.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace velmo {

// Failures show the secret, not its bytes.
void PrintTo(const LoginSecret& secret, std::ostream* out) {
    if (const auto loginSecretsCode = secret.codeValue()) {
        *out << "code " << *loginSecretsCode;
    } else {
        *out << "link " << std::get<LoginSecret::Link>(secret.value).url.text();
    }
}

namespace {

using namespace std::chrono_literals;
using LoginSecretRule::Range;

std::u16string utf16(std::string_view text) {
    const auto converted =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    return {converted.getBuffer(), static_cast<std::size_t>(converted.length())};
}

Url loginSecretsLink(std::string_view text) {
    auto url = Url::parse(text);
    EXPECT_TRUE(url.has_value()) << text;
    return url.value_or(Url{});
}

LoginSecret loginSecretsCode(std::string value) { return LoginSecret{LoginSecret::Code{std::move(value)}}; }
LoginSecret linkSecret(std::string_view text) { return LoginSecret{LoginSecret::Link{loginSecretsLink(text)}}; }

const std::string kLock = "\xF0\x9F\x94\x90";  // U+1F510, two UTF-16 code units

struct DetectCase {
    const char* name;
    std::optional<std::string> subject;
    std::optional<std::string> text;
    std::optional<std::string> html;
    std::optional<LoginSecret> expected;
};

TEST(LoginSecretRule, DetectsEachCase) {
    const std::string signInAnchor =
        R"(<p>Hello Ann,</p><a href="https://example.com/login?token=abc123xyz&amp;utm_source=mail">Sign in</a>)";
    const DetectCase cases[] = {
        // Keywords
        {"english keywords before six digits", {}, "Your verification code is 123456.", {}, loginSecretsCode("123456")},
        {"german compound keyword before two groups of four", "Anmeldung", "Ihr Bestätigungscode: 1234 5678", {},
         loginSecretsCode("12345678")},
        {"keyword in the subject", "Your code 482913", "Thanks for joining.", {}, loginSecretsCode("482913")},
        {"keywords compared without case", {}, "VERIFICATION CODE 482913", {}, loginSecretsCode("482913")},
        {"keywords compared without diacritics", {}, "Sicherheitsschlussel: 482913", {}, loginSecretsCode("482913")},
        {"keyword written with a combining mark", {}, "Sicherheitsschlu\xCC\x88ssel: 482913", {}, loginSecretsCode("482913")},
        {"no keyword, no code", {}, "Your number is 482913", {}, std::nullopt},
        {"promo code is a compound", {}, "Use promo code 482913 today", {}, std::nullopt},
        {"QR-Code is a compound", {}, "QR-Code 482913", {}, std::nullopt},
        {"QR code in two words is a compound", {}, "Scan the QR code 482913", {}, std::nullopt},
        {"unicode is a compound", {}, "unicode 482913", {}, std::nullopt},
        {"PIN and a colon before four digits", {}, "PIN: 4821", {}, loginSecretsCode("4821")},
        {"2FA before six digits", {}, "Your 2FA code: 774201", {}, loginSecretsCode("774201")},
        {"pins is no keyword", {}, "pins 4821", {}, std::nullopt},

        // Numbers that are no codes
        {"year after code", {}, "code 2024", {}, std::nullopt},
        {"four digits outside the years", {}, "code 2124", {}, loginSecretsCode("2124")},
        {"hash before the digits", {}, "Code: #482913", {}, std::nullopt},
        {"amount after total with euro", {}, "Code total 4500 €", {}, std::nullopt},
        {"amount with a unit in capitals", {}, "Code 4500 EUR", {}, std::nullopt},
        {"percent after the digits", {}, "Code 4500%", {}, std::nullopt},
        {"date with dots", {}, "Code valid until 12.05.2024", {}, std::nullopt},
        {"phone number in groups", {}, "Code: call 0151 2345 6789", {}, std::nullopt},
        {"reference word before", {}, "Your code for order 482913", {}, std::nullopt},
        {"hash after counts only before", {}, "Code 482913 #", {}, loginSecretsCode("482913")},
        {"digits in a path", {}, "code https://example.com/482913", {}, std::nullopt},
        {"digits in a query value", {}, "code see example.com?id=482913", {}, std::nullopt},

        // Distances
        {"50 units after the keyword", {}, "code" + repeatedText(" ", 50) + "482913", {}, loginSecretsCode("482913")},
        {"50 units before the keyword", {}, "482913" + repeatedText(" ", 50) + "code", {}, std::nullopt},
        {"36 units before the keyword", {}, "482913" + repeatedText(" ", 36) + "code", {}, loginSecretsCode("482913")},
        {"three line breaks between", {}, "code\n\n\n482913", {}, loginSecretsCode("482913")},
        {"four line breaks between", {}, "code\n\n\n\n482913", {}, std::nullopt},
        {"CR LF counts as one line break", {}, "code\r\n\r\n\r\n482913", {}, loginSecretsCode("482913")},
        {"emoji count two units each, within 40 after", {}, "482913 " + repeatedText(kLock, 19) + "code", {},
         loginSecretsCode("482913")},
        {"emoji count two units each, beyond 40 after", {}, "482913 " + repeatedText(kLock, 20) + "code", {},
         std::nullopt},
        {"emoji before keyword and code", {}, repeatedText(kLock, 3) + " Your code: 482913", {}, loginSecretsCode("482913")},

        // Tie-breaks
        {"digits beat alphanumeric at equal distance", {}, "code A1B2C and code 482913", {}, loginSecretsCode("482913")},
        {"six digits beat four at equal distance", {}, "code 4821 or code 482913", {}, loginSecretsCode("482913")},
        {"first of five and seven digits", {}, "code 48213 or code 4821399", {}, loginSecretsCode("48213")},
        {"nearer keyword beats closeness to six", {}, "code 4821399 and also 482913", {}, loginSecretsCode("4821399")},

        // Alphanumeric codes
        {"four capitals without a digit", {}, "Code: ABCD", {}, std::nullopt},
        {"capitals mixed with digits", {}, "Code: A1B2C", {}, loginSecretsCode("A1B2C")},
        {"hyphenated alphanumeric code", {}, "Code: AB1-C2D", {}, loginSecretsCode("AB1-C2D")},
        {"five capitals in a row and a digit", {}, "Code: ABCDE1", {}, std::nullopt},
        {"lower-case mix", {}, "Code: a1b2c", {}, std::nullopt},
        {"alphanumeric beyond 32 units", {}, "Code:" + repeatedText(" ", 33) + "A1B2C", {}, std::nullopt},

        // Links
        {"code wins over link", {}, "Sign in with code 482913\nhttps://example.com/login?token=abc123xyz", {},
         loginSecretsCode("482913")},
        {"anchor labelled sign in with a token", {}, {}, signInAnchor,
         linkSecret("https://example.com/login?token=abc123xyz")},
        {"anchor with apostrophes and a path token", {}, {},
         "<A class=btn HREF = 'https://example.com/magic/AbCdEf0123456789xyz'>Log in</A >",
         linkSecret("https://example.com/magic/AbCdEf0123456789xyz")},
        {"anchor whose target unsubscribes", {}, {},
         R"(<a href="https://example.com/login?token=abc123xyz&next=/unsubscribe">Sign in</a>)", std::nullopt},
        {"anchor with a five-character token", {}, {},
         R"(<a href="https://example.com/login?token=abc12">Sign in</a>)", std::nullopt},
        {"anchor without a link keyword", {}, {},
         R"(<a href="https://example.com/login?token=abc123xyz">Open</a>)", std::nullopt},
        {"anchor keyword in the text before it", {}, {},
         R"(<p>Use this link to log in:</p><a href="https://example.com/go?token=abc123xyz">here</a>)",
         linkSecret("https://example.com/go?token=abc123xyz")},
        {"ftp anchor", {}, {}, R"(<a href="ftp://example.com/login?token=abc123xyz">Sign in</a>)", std::nullopt},
        {"bare link under a keyword line", {},
         "Hi Ann,\nClick the link below to sign in.\nhttps://example.com/auth?token=Zx81kq02&utm_campaign=x", {},
         linkSecret("https://example.com/auth?token=Zx81kq02")},
        {"bare link three lines under the keyword", {},
         "Sign in to your account\nline two\nline three\nhttps://example.com/auth?token=Zx81kq02", {}, std::nullopt},
        {"blank lines do not count as lines", {}, "Sign in below.\n\n\nhttps://example.com/auth?token=Zx81kq02", {},
         linkSecret("https://example.com/auth?token=Zx81kq02")},
        {"CR LF lines are cut like LF lines", {},
         "Sign in to your account\r\nline two\r\nline three\r\nhttps://example.com/auth?token=Zx81kq02", {},
         std::nullopt},
        {"bare link without a token", {}, "Sign in here: https://example.com/account", {}, std::nullopt},

        // Inputs
        {"nothing at all", {}, {}, {}, std::nullopt},
        {"empty texts", "", "", "", std::nullopt},
        {"whitespace text falls back to the HTML", {}, " \n\t ", "<p>Your verification code: <b>482913</b></p>",
         loginSecretsCode("482913")},
        {"text wins over the HTML", {}, "Hello", "<p>Your verification code: <b>482913</b></p>", std::nullopt},
        {"invalid UTF-8 is repaired", {}, "code \xFF 482913", {}, loginSecretsCode("482913")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto toView = [](const std::optional<std::string>& s) -> std::optional<std::string_view> {
            if (s) return std::string_view(*s);
            return std::nullopt;
        };
        EXPECT_EQ(LoginSecretRule::detect(toView(c.subject), toView(c.text), toView(c.html)), c.expected);
    }
}

TEST(LoginSecretRule, CountsPositionsInUtf16Units) {
    // One emoji (two units) and a space before the keyword.
    const auto text = utf16(kLock + " Code: 482913");
    EXPECT_EQ(LoginSecretRule::keywordRanges(text), (std::vector<Range>{{3, 4}}));
    const Range candidate{9, 6};
    EXPECT_TRUE(LoginSecretRule::isPlausibleNumber(candidate, text));
    EXPECT_EQ(LoginSecretRule::keywordDistance(candidate, std::vector<Range>{{3, 4}}, text), 2);
    EXPECT_EQ(LoginSecretRule::findCode(text), "482913");

    // A keyword after the code costs 8 more; one standing on the code is ignored.
    const auto after = utf16("482913 " + kLock + " code");
    EXPECT_EQ(LoginSecretRule::keywordRanges(after), (std::vector<Range>{{10, 4}}));
    EXPECT_EQ(LoginSecretRule::keywordDistance({0, 6}, std::vector<Range>{{10, 4}}, after), 4 + 8);
    EXPECT_EQ(LoginSecretRule::keywordDistance({0, 6}, std::vector<Range>{{2, 4}}, after), std::nullopt);

    // Short keywords in any case, and multi-unit phrases found without diacritics.
    const auto mixed = utf16(kLock + "otp, Pin, PINS, Passwort fur die Anmeldung");
    EXPECT_EQ(LoginSecretRule::keywordRanges(mixed), (std::vector<Range>{{18, 26}, {2, 3}, {7, 3}}));
}

TEST(LoginSecretRule, TellsCompoundKeywords) {
    const struct {
        const char* text;
        bool compound;
    } cases[] = {
        {"Gutscheincode", true}, {"Promo-Code", true}, {"QR code", true},     {"bar code", true},
        {"Your code", false},    {"Bestätigungscode", false}, {"Ländercode", true}, {"code", false},
        {"42 code", false},      {"---code", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto text = utf16(c.text);
        EXPECT_EQ(LoginSecretRule::isCompoundKeyword(static_cast<std::int64_t>(text.rfind(u"ode")) - 1, text),
                  c.compound);
    }
}

TEST(LoginSecretRule, FindsAddressesAroundCandidates) {
    const struct {
        const char* text;
        const char* candidate;
        bool inside;
    } cases[] = {
        {"see https://example.com/482913 now", "482913", true},
        {"write to 482913@example.com", "482913", true},
        {"id=482913", "482913", true},
        {"482913www.", "482913", true},
        {"482913www", "482913", false},
        {"a/b 482913 c", "482913", false},
        {"x/123 456 y", "123 456", true},
        {"x/\xF0\x9F\x94\x90" "482913", "482913", false},  // a surrogate ends the token
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto text = utf16(c.text);
        const auto candidate = utf16(c.candidate);
        const Range range{static_cast<std::int64_t>(text.find(candidate)), static_cast<std::int64_t>(candidate.size())};
        EXPECT_EQ(LoginSecretRule::isInsideAddress(range, text), c.inside);
    }
}

TEST(LoginSecretRule, JudgesAlphanumericValues) {
    EXPECT_TRUE(LoginSecretRule::isPlausibleAlphanumeric(u"A1B2C"));
    EXPECT_TRUE(LoginSecretRule::isPlausibleAlphanumeric(u"ABC-123"));
    EXPECT_FALSE(LoginSecretRule::isPlausibleAlphanumeric(u"123-456"));
    EXPECT_FALSE(LoginSecretRule::isPlausibleAlphanumeric(u"ABCD-EFG"));
    EXPECT_FALSE(LoginSecretRule::isPlausibleAlphanumeric(u"ABCD1"));
    // Hyphens are removed before the letter run is counted.
    EXPECT_FALSE(LoginSecretRule::isPlausibleAlphanumeric(u"ABC-D12"));
}

TEST(LoginSecretRule, FindsSignInTokens) {
    const struct {
        const char* url;
        bool carries;
    } cases[] = {
        {"https://example.com/login?TOKEN=abcdef", true},
        {"https://example.com/login?token=abcde", false},
        {"https://example.com/login?t=%C3%A4%C3%A4%C3%A4%C3%A4%C3%A4%C3%A4", true},
        {"https://example.com/login?token", false},
        {"https://example.com/v/abcdefgh12345678", true},
        {"https://example.com/v/abcdefgh1234567", false},
        {"https://example.com/v/abcdefghijklmnopq", false},
        {"https://example.com/v?next=abcdefgh_12345.78", true},
        {"https://example.com/v/abcdefgh%2012345678", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(LoginSecretRule::carriesSignInToken(loginSecretsLink(c.url)), c.carries);
    }
}

TEST(LoginSecretRule, JudgesFreshness) {
    const auto sent = std::chrono::system_clock::time_point{} + 1'700'000'000s;
    const struct {
        std::chrono::seconds age;
        bool fresh;
    } cases[] = {{0s, true}, {899s, true}, {900s, false}, {-300s, true}, {-301s, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.age.count());
        EXPECT_EQ(LoginSecretRule::isFresh(sent, sent + c.age), c.fresh);
    }
    EXPECT_TRUE(LoginSecretRule::isFresh(sent, sent + 899s + 999ms));
    EXPECT_EQ(LoginSecretRule::expiry(sent), sent + 900s);
}

TEST(LoginSecret, DisplaysCodesInHalves) {
    const struct {
        const char* code;
        const char* shown;
    } cases[] = {
        {"123456", "123 456"}, {"12345678", "1234 5678"}, {"12345", "12345"},
        {"12A456", "12A456"},  {"", ""},                  {"١٢٣٤٥٦", "١٢٣٤٥٦"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(LoginSecret::displayCode(c.code), c.shown);
    }
}

TEST(LoginSecret, KindsValuesAndHashes) {
    EXPECT_EQ(rawValue(LoginSecret::Kind::code), "code");
    EXPECT_EQ(fromRaw<LoginSecret::Kind>("link"), LoginSecret::Kind::link);
    EXPECT_EQ(loginSecretsCode("4821").kind(), LoginSecret::Kind::code);
    EXPECT_EQ(loginSecretsCode("4821").codeValue(), "4821");
    const auto signIn = linkSecret("https://example.com/login?token=abc123xyz");
    EXPECT_EQ(signIn.kind(), LoginSecret::Kind::link);
    EXPECT_EQ(signIn.codeValue(), std::nullopt);

    const std::hash<LoginSecret> hash;
    EXPECT_EQ(hash(loginSecretsCode("4821")), hash(loginSecretsCode("4821")));
    EXPECT_NE(loginSecretsCode("4821"), loginSecretsCode("4822"));
    // The case index is part of the hash: a code whose text is a link's text differs from that link.
    EXPECT_NE(hash(loginSecretsCode("https://example.com/login?token=abc123xyz")), hash(signIn));
}

TEST(LoginSecretRule, KeepsGroupedDigitsThatAreNotAscii) {
    // Arabic-Indic digits in two groups: the separator goes, every digit stays.
    EXPECT_EQ(LoginSecretRule::detect({}, "code ١٢٣ ٤٥٦", {}), loginSecretsCode("١٢٣٤٥٦"));
}

// The ICU pattern the anchor scan stands in for, run on small texts where backtracking is cheap.
std::vector<detail::AnchorMatch> anchorsByPattern(std::u16string_view html) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    const std::unique_ptr<icu::RegexPattern> pattern(icu::RegexPattern::compile(
        icu::UnicodeString(false, detail::anchorPattern.data(), static_cast<int32_t>(detail::anchorPattern.size())),
        UREGEX_CASE_INSENSITIVE | UREGEX_DOTALL, parseError, status));
    const icu::UnicodeString text(false, html.data(), static_cast<int32_t>(html.size()));
    const std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(text, status));
    std::vector<detail::AnchorMatch> matches;
    while (matcher->find(status)) {
        matches.push_back({matcher->start(status), matcher->end(status), matcher->start(2, status),
                           matcher->end(2, status), matcher->start(3, status), matcher->end(3, status)});
    }
    EXPECT_TRUE(U_SUCCESS(status));
    return matches;
}

TEST(LoginSecretAnchors, FindWhatThePatternFinds) {
    const char16_t* const pieces[] = {
        u"<a",      u"<A",    u"<a ",        u"<ab",          u"<a-",        u"<a\u0301", u"<a\u200B", u" href",
        u"HREF",    u"=",     u" = ",        u"\"",           u"'",          u">",         u"</a>",      u"</A \n>",
        u"</a",     u"x",     u" ",          u"\n",           u"\u2028",     u"</ a>",     u"data-",     u"\U0001F510",
        u"<a href=\"", u"<a href='", u"<A HREF = \"", u"<a title=\"a\" href='", u"\">",  u"'>",     u"</a>",
    };
    std::mt19937 random(20240517);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(1, 40);
    int withMatches = 0;
    for (int round = 0; round < 3000; ++round) {
        std::u16string html;
        for (int n = length(random); n > 0; --n) html += pieces[pick(random)];
        const auto expected = anchorsByPattern(html);
        withMatches += expected.empty() ? 0 : 1;
        std::string shown;
        icu::UnicodeString(html.data(), static_cast<int32_t>(html.size())).toUTF8String(shown);
        ASSERT_EQ(detail::findAnchors(html), expected) << shown;
    }
    // The generated texts must exercise matches, not only failures.
    EXPECT_GT(withMatches, 300);
}

TEST(LoginSecretAnchors, AdversarialHtmlGivesTheSameResultAsThePattern) {
    // Anchors opened and never closed: the pattern retries every "href" from every "<a".
    const std::string unclosed = repeatedText(R"(<a href="x" )", 3'500);  // 42,000 characters
    EXPECT_TRUE(detail::findAnchors(utf16(unclosed)).empty());
    EXPECT_EQ(LoginSecretRule::detect({}, {}, unclosed), std::nullopt);
    EXPECT_EQ(LoginSecretRule::detect({}, {}, repeatedText(R"(<a href="x">")", 3'000)), std::nullopt);

    // Unquoted targets never complete, so the first "<a" reaches the real anchor's target.
    const std::string signIn = R"(<a href="https://example.com/login?token=abc123xyz">Sign in</a>)";
    const std::string unquoted = repeatedText("<a href=x ", 4'000);
    const auto anchors = detail::findAnchors(utf16(unquoted + signIn));
    ASSERT_EQ(anchors.size(), 1u);
    EXPECT_EQ(anchors[0].start, 0);
    EXPECT_EQ(LoginSecretRule::detect({}, {}, unquoted + signIn),
              linkSecret("https://example.com/login?token=abc123xyz"));
}

TEST(LoginSecretRule, LooksOnlyAtTheFirstCharactersOfLongInputs) {
    // 6,000 emoji are 12,000 units but 6,000 characters: the keyword after them is cut off.
    const std::string padding = repeatedText(kLock, 6'000);
    EXPECT_EQ(LoginSecretRule::detect({}, padding + " code 482913", {}), std::nullopt);
    EXPECT_EQ(LoginSecretRule::detect({}, repeatedText(kLock, 5'980) + " code 482913", {}), loginSecretsCode("482913"));
    // CR LF is one character, and so is a letter with its combining mark.
    EXPECT_EQ(LoginSecretRule::detect({}, repeatedText("\r\n", 5'988) + "code 482913", {}), loginSecretsCode("482913"));
    EXPECT_EQ(LoginSecretRule::detect({}, "x" + repeatedText("e\xCC\x81", 5'980) + " code 482913", {}), loginSecretsCode("482913"));
    EXPECT_EQ(LoginSecretRule::detect({}, "x" + repeatedText("e\xCC\x81", 5'989) + " code 482913", {}), loginSecretsCode("4829"));

    // Anchors are sought in the first 48,000 characters of HTML, not code units.
    const std::string anchor = R"(<a href="https://example.com/login?token=abc123xyz">Sign in</a>)";
    EXPECT_EQ(LoginSecretRule::detect({}, {}, repeatedText(kLock, 30'000) + anchor),
              linkSecret("https://example.com/login?token=abc123xyz"));
    EXPECT_EQ(LoginSecretRule::detect({}, {}, repeatedText(kLock, 48'000) + anchor), std::nullopt);
}

TEST(LoginSecretRule, DetectsFromManyThreadsAtOnce) {
    std::vector<std::thread> threads;
    std::vector<std::optional<LoginSecret>> results(8);
    for (std::size_t i = 0; i < results.size(); ++i) {
        threads.emplace_back([&results, i] {
            results[i] = LoginSecretRule::detect("Your code", "Bestätigungscode: 1234 5678", {});
        });
    }
    for (auto& thread : threads) thread.join();
    for (const auto& result : results) EXPECT_EQ(result, loginSecretsCode("12345678"));
}

}  // namespace
}  // namespace velmo
