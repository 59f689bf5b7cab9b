/*
 * Looks for signs of a dark design in a mail's start tags and style sheets and stops at the first
 * one. The HTML overload of detect tokenizes the mail and passes the tokens to the other, which
 * checks attributes directly and hands CSS to declaresDark. That function is a text search, not a
 * CSS parser.
 */
#include "ui/renderer/mail_color_scheme.hpp"

#include <string>

#include "platform/text/utf8_text.hpp"
#include "ui/renderer/html_tokenizer.hpp"

namespace velmo::MailColorSchemeRule {
namespace {

// Bounds how far each occurrence of the name is read, so a text full of them still costs linear
// time.
constexpr std::size_t kSchemeWindow = 64;

// Returns the first attribute of that exact name, or null if there is none. The pointer is into
// the tag and lives no longer than it does.
const std::string* schemeAttribute(const HTMLStartTag& tag, std::string_view name) {
    for (const auto& attribute : tag.attributes) {
        if (attribute.name == name) return &attribute.value;
    }
    return nullptr;
}

}  // namespace

bool declaresDark(std::string_view css) {
    const std::string text = asciiLowercased(css);
    if (text.find("light-dark(") != std::string::npos) return true;
    static constexpr std::string_view kName = "color-scheme";
    // Each search resumes behind the last name found, so an occurrence that yields nothing does
    // not hide a later one.
    for (std::size_t found = text.find(kName); found != std::string::npos; found = text.find(kName, found + kName.size())) {
        const std::size_t after = found + kName.size();
        const std::string_view window = std::string_view(text).substr(after, kSchemeWindow);
        std::string_view value;
        // "prefers-" has 8 characters. Without the check on found, the subtraction would wrap
        // around near the start of the text and substr would throw.
        if (found >= 8 && std::string_view(text).substr(found - 8, 8) == "prefers-") {
            const auto close = window.find_first_of("){");
            if (close == std::string_view::npos) continue;
            value = window.substr(0, close);
        } else {
            std::size_t at = 0;
            // Steps over the plural, as in "color-schemes : dark".
            if (!window.empty() && window.front() == 's') at = 1;
            while (at < window.size() && (window[at] == ' ' || window[at] == '\t' || window[at] == '\n' || window[at] == '\r')) {
                ++at;
            }
            if (at >= window.size() || window[at] != ':') continue;
            const std::string_view rest = window.substr(at + 1);
            // A missing end mark is fine here, since a style attribute may simply stop: the value
            // then runs to the end of the window.
            value = rest.substr(0, rest.find_first_of(";}{"));
        }
        if (value.find("dark") != std::string_view::npos) return true;
    }
    return false;
}

MailColorScheme detect(const std::vector<HTMLToken>& tokens) {
    // Raw text does not say which element it belongs to, so the latest start tag decides; this
    // keeps a script's text out.
    std::string_view lastStart;
    for (const HTMLToken& token : tokens) {
        if (const auto* tag = std::get_if<HTMLStartTag>(&token)) {
            lastStart = tag->name;
            if (tag->name == "meta") {
                const std::string* name = schemeAttribute(*tag, "name");
                const std::string* content = schemeAttribute(*tag, "content");
                const std::string nameValue = name ? asciiLowercased(*name) : std::string();
                const std::string contentValue = content ? asciiLowercased(*content) : std::string();
                if ((nameValue == "color-scheme" || nameValue == "supported-color-schemes") &&
                    contentValue.find("dark") != std::string::npos) {
                    return MailColorScheme::ownDark;
                }
            }
            if (tag->name == "style") {
                if (const std::string* media = schemeAttribute(*tag, "media");
                    media && declaresDark("@media " + *media + "{}")) {
                    return MailColorScheme::ownDark;
                }
            }
            if (const std::string* style = schemeAttribute(*tag, "style"); style && declaresDark(*style)) {
                return MailColorScheme::ownDark;
            }
        } else if (const auto* raw = std::get_if<HTMLRawText>(&token)) {
            if (lastStart == "style" && declaresDark(raw->text)) return MailColorScheme::ownDark;
        }
    }
    return MailColorScheme::lightOnly;
}

MailColorScheme detect(std::string_view html) { return detect(tokenize(html)); }

}  // namespace velmo::MailColorSchemeRule
