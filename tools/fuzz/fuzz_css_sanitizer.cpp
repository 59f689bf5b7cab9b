// Mail CSS through the sanitiser, as a style sheet and as a style attribute: whatever comes in, the
// output keeps to the shape the page's scope rule relies on.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/utf8_text.hpp"
#include "tools/fuzz/fuzz_contract.hpp"
#include "ui/renderer/css_sanitizer.hpp"
#include "ui/renderer/resource_resolver.hpp"

namespace {

// Reads sanitiser output back by its own shape: rules one after another, "@media", "@supports"
// or "@container" blocks holding rules, style rules holding declarations, brackets paired and no
// brace, semicolon or at-rule where it could end or open a block; strings and escapes passed over.
class OutputShape {
public:
    OutputShape(std::string_view text, bool remote) : text_(text), remote_(remote) {}

    bool sheet() { return ruleList(false) && at_ == text_.size() && urlsResolved_; }
    bool declarations() { return declarationList() && at_ == text_.size() && urlsResolved_; }

private:
    bool ruleList(bool nested) {
        while (at_ < text_.size()) {
            if (text_[at_] == '}') return nested;
            if (text_[at_] == '@') {
                const std::string_view rest = text_.substr(at_ + 1);
                if (!rest.starts_with("media ") && !rest.starts_with("supports ") && !rest.starts_with("container ")) {
                    return false;
                }
                if (!prelude(false)) return false;
                ++at_;
                if (!ruleList(true) || at_ == text_.size()) return false;
                ++at_;
                continue;
            }
            if (!prelude(true)) return false;
            ++at_;
            if (!declarationList() || at_ == text_.size() || text_[at_] != '}') return false;
            ++at_;
        }
        return !nested;
    }

    // Up to the "{" that opens the block, left unconsumed.
    bool prelude(bool selector) {
        const char* const stops = selector ? "{};@" : "{};\"'\\";
        return paired(stops) && at_ < text_.size() && text_[at_] == '{';
    }

    bool declarationList() {
        while (at_ < text_.size() && text_[at_] != '}') {
            if (!paired("{};@\\:") || at_ == text_.size() || text_[at_] != ':') return false;
            ++at_;
            if (!paired("{};\\<", true)) return false;
            if (at_ < text_.size() && text_[at_] == ';') ++at_;
        }
        return true;
    }

    // Passes over bytes up to one of `stops` outside strings and brackets; false when a bracket
    // does not pair or a stop stands inside one.
    bool paired(std::string_view stops, bool value = false) {
        std::vector<char> closers;
        std::vector<Reader> imageReaders;  // one per closer
        // The identifier before the byte, its escapes decoded and ASCII-lowercased.
        std::string identifier;
        bool inIdentifier = false;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (closers.empty() && stops.find(c) != std::string_view::npos) return true;
            const auto byte = static_cast<unsigned char>(c);
            if (std::isalnum(byte) || c == '_' || c == '-' || byte >= 0x80) {
                identifier += static_cast<char>(std::tolower(byte));
                inIdentifier = true;
                ++at_;
                continue;
            }
            if (c == '\\') {
                identifier += escapedCharacter();
                inIdentifier = true;
                continue;
            }
            if (c == '(' && inIdentifier && identifier == "url") checkURL(text_.substr(at_ + 1));
            const bool imageFunction = c == '(' && inIdentifier && isImageFunction(identifier);
            const bool passing = c != '(' || !inIdentifier || isSubstitutionFunction(identifier);
            identifier.clear();
            inIdentifier = false;
            if (c == '"' || c == '\'') {
                // A string an image function reads, also through substitutions and plain brackets.
                if (value && readsAsSource(imageReaders)) checkSourceString(text_.substr(at_));
                if (!string(c)) return false;
                continue;
            }
            if (c == '{' || c == '}' || c == ';' || c == '<') return false;
            if (c == '(' || c == '[') {
                closers.push_back(c == '(' ? ')' : ']');
                imageReaders.push_back(imageFunction ? Reader::image : passing ? Reader::passing : Reader::other);
            }
            if (c == ')' || c == ']') {
                if (closers.empty() || closers.back() != c) return false;
                closers.pop_back();
                imageReaders.pop_back();
            }
            ++at_;
        }
        return closers.empty();
    }

    // What an open bracket makes of the strings in it.
    enum class Reader { image, passing, other };

    static bool isImageFunction(std::string_view name) {
        return name == "image-set" || name == "-webkit-image-set" || name == "image" || name == "cross-fade" ||
               name == "-webkit-cross-fade" || name == "src";
    }
    static bool isSubstitutionFunction(std::string_view name) { return name == "var" || name == "env" || name == "attr"; }
    static bool readsAsSource(const std::vector<Reader>& readers) {
        for (auto it = readers.rbegin(); it != readers.rend(); ++it) {
            if (*it != Reader::passing) return *it == Reader::image;
        }
        return false;
    }

    // At a backslash: passes over the escape as a CSS reader does (up to six hex digits and one
    // whitespace byte after them) and returns its character when ASCII.
    char escapedCharacter() {
        ++at_;
        if (at_ == text_.size()) return 0;
        if (!std::isxdigit(static_cast<unsigned char>(text_[at_]))) {
            return static_cast<char>(std::tolower(static_cast<unsigned char>(text_[at_++])));
        }
        unsigned long value = 0;
        for (int digits = 0; digits < 6 && at_ < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[at_]));
             ++digits) {
            value = value * 16 + std::stoul(std::string(1, text_[at_++]), nullptr, 16);
        }
        if (at_ < text_.size() && std::string_view(" \t\n\r\f").find(text_[at_]) != std::string_view::npos) {
            const bool crlf = text_[at_] == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n';
            at_ += crlf ? 2 : 1;
        }
        return value < 0x80 ? static_cast<char>(std::tolower(static_cast<int>(value))) : '\x80';
    }

    // The remote-image scheme as the resolver writes it, then https in whatever case the mail wrote it.
    static bool isRemoteSource(std::string_view quoted) {
        constexpr std::string_view kOpening = "\"velmo-remote:https://";
        return velmo::asciiLowercased(quoted.substr(0, kOpening.size())) == kOpening &&
               quoted.substr(0, 14) == kOpening.substr(0, 14);
    }

    // Every url() holds a quoted URL the resolver gave, or the refusal.
    void checkURL(std::string_view argument) {
        // A web URL keeps the case its scheme was written in, after the remote-image scheme.
        const bool resolved = argument.starts_with("\"about:invalid\")") || argument.starts_with("\"velmo-cid://m0/") ||
                              argument.starts_with("\"data:image/") || (remote_ && isRemoteSource(argument));
        urlsResolved_ = urlsResolved_ && resolved;
    }

    // So does every string an image function of a value reads.
    void checkSourceString(std::string_view quoted) {
        const bool resolved = quoted.starts_with("\"about:invalid\"") || quoted.starts_with("\"velmo-cid://m0/") ||
                              quoted.starts_with("\"data:image/") || (remote_ && isRemoteSource(quoted));
        urlsResolved_ = urlsResolved_ && resolved;
    }

    bool string(char quote) {
        for (++at_; at_ < text_.size(); ++at_) {
            const char c = text_[at_];
            if (c == quote) {
                ++at_;
                return true;
            }
            if (c == '\n' || c == '\r' || c == '\f' || c == '<') return false;
            if (c == '\\') ++at_;
        }
        return false;
    }

    std::string_view text_;
    bool remote_;
    std::size_t at_ = 0;
    bool urlsResolved_ = true;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = velmo::fuzz::text(data, size);
    for (const auto policy : {velmo::RemoteContentPolicy::blocked, velmo::RemoteContentPolicy::allowed}) {
        const bool remote = policy == velmo::RemoteContentPolicy::allowed;
        const velmo::CSSSanitizer css(std::make_shared<velmo::ResourceResolver>(policy, "m0"));

        const std::string sheet = css.sanitize(input);
        VELMO_FUZZ_EXPECT(velmo::isValidUTF8(sheet));
        VELMO_FUZZ_EXPECT(sheet.find('<') == std::string::npos);
        VELMO_FUZZ_EXPECT(OutputShape(sheet, remote).sheet());

        const std::string declarations = css.sanitizeDeclarations(input);
        VELMO_FUZZ_EXPECT(velmo::isValidUTF8(declarations));
        VELMO_FUZZ_EXPECT(declarations.find('<') == std::string::npos);
        VELMO_FUZZ_EXPECT(OutputShape(declarations, remote).declarations());
    }
    return 0;
}
