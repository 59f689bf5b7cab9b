/*
 * Rewrites mail CSS by reading it once from front to back and writing out only what passed a
 * check. Both public calls first turn the input into valid UTF-8 without NULs, then run a
 * SheetReader over it, as rules for a sheet or as bare declarations for an attribute. The reader's
 * methods share one scanner position: each consumes its own part of the text, kept or not, so that
 * the next starts at the right place. Output goes straight into one string, which is cut back to
 * an earlier length when a block turns out empty.
 */
#include "ui/renderer/css_sanitizer.hpp"

#include <algorithm>
#include <string>

#include "platform/text/utf8_text.hpp"
#include "ui/renderer/detail/css_filters.hpp"
#include "ui/renderer/detail/css_scanner.hpp"
#include "ui/renderer/detail/html_elements.hpp"
#include "ui/renderer/resource_resolver.hpp"

namespace velmo {
namespace {

using detail::CSSScanner;
using PreludeEnd = CSSScanner::PreludeEnd;

// Accepted at-rule blocks nest at most this deep; deeper ones are skipped whole, so hostile
// nesting costs neither stack nor repeated copies of the nested output.
constexpr int kMaxAtRuleDepth = 16;

std::string repairedUTF8(std::string bytes) { return isValidUTF8(bytes) ? std::move(bytes) : lossyUTF8(bytes); }

// CSS Syntax Level 3, section 3.3: a NUL reads as U+FFFD. Replaced before anything is checked: a
// writer that dropped it would join the bytes either side ("u\0rl(") into a name no check saw.
std::string preprocessed(std::string_view css) {
    std::string text = repairedUTF8(std::string(css));
    if (text.find('\0') == std::string::npos) return text;
    std::string replaced;
    replaced.reserve(text.size() + 16);
    for (const char c : text) {
        if (c == '\0') {
            replaced += "\xEF\xBF\xBD";
        } else {
            replaced += c;
        }
    }
    return replaced;
}

bool isAcceptedAtRule(std::string_view name) { return name == "media" || name == "supports" || name == "container"; }

// Reads one text through a single position. It is given a view of the text and a reference to the
// resolver, so both must outlive it.
class SheetReader {
public:
    SheetReader(std::string_view text, ResourceResolver& resources) : scanner_{text}, resources_(resources) {}

    void readRuleList(std::string& out, int depth) {
        const bool nested = depth > 0;
        while (true) {
            scanner_.skipBetweenRules();
            if (scanner_.atEnd()) return;
            const char c = scanner_.text[scanner_.at];
            if (c == '}') {
                // Consumed at either depth: it closes a nested list, while at the top level a
                // stray one is stepped over, without which the loop would not move on.
                ++scanner_.at;
                if (nested) return;
            } else if (c == '@') {
                ++scanner_.at;
                readAtRule(out, depth);
            } else {
                readQualifiedRule(out, nested);
            }
        }
    }

    // Appends the declarations to `out`, whose declarations begin at `start`.
    void readDeclarationList(std::string& out, std::size_t start = 0) {
        while (true) {
            scanner_.skipBetweenRules();
            if (scanner_.atEnd() || scanner_.peek() == '}') return;
            if (scanner_.peek() == ';') {
                ++scanner_.at;
                continue;
            }
            std::string name;
            if (!readDeclarationName(name)) continue;
            // Read before the name is judged, so that a refused declaration's value is passed over
            // too and not taken for the next name.
            const auto value = readDeclarationValue();
            const auto normalized = detail::normalizedCSSPropertyName(name);
            if (!value || !normalized) continue;
            const auto kept = detail::filterCSSDeclaration(*normalized, *value, resources_);
            if (!kept) continue;
            // Separators go only between kept declarations: with "p{" written, `start` is 2, and
            // no ";" is added while the length is still 2.
            if (out.size() > start) out += ';';
            out += *normalized;
            out += ':';
            out += *kept;
        }
    }

private:
    void readAtRule(std::string& out, int depth) {
        std::string name;
        while (!scanner_.atEnd()) {
            const unsigned char c = scanner_.peek();
            if (c == '\\') {
                ++scanner_.at;
                scanner_.readEscape(&name);
            } else if (detail::isCSSIdentifierByte(c)) {
                name += static_cast<char>(c);
                ++scanner_.at;
            } else {
                break;
            }
        }
        // Lower-cased after its escapes are resolved, so "@MEDIA" and "@med\ia" both meet the
        // check as "media".
        name = asciiLowercased(name);
        const CSSScanner::Prelude prelude = scanner_.readPrelude(depth > 0);
        if (prelude.end != PreludeEnd::block) return;
        // The outermost block has depth 0, so depths 0 to 15 pass: sixteen nested blocks are kept
        // and a seventeenth is skipped with everything in it.
        const auto checked = isAcceptedAtRule(name) && !prelude.bad && depth < kMaxAtRuleDepth
                                 ? detail::checkedAtRulePrelude(prelude.text)
                                 : std::nullopt;
        if (!checked) {
            scanner_.skipBlock();
            return;
        }
        // The nested rules are written in place, and the head taken back when none survived.
        const std::size_t head = out.size();
        out += '@';
        out += name;
        out += ' ';
        out += *checked;
        out += '{';
        const std::size_t body = out.size();
        // The inner call consumes this block's "}" if there is one; the one written below does not
        // depend on it, so a block the input left open is closed in the output.
        readRuleList(out, depth + 1);
        if (out.size() == body) {
            out.resize(head);
        } else {
            out += '}';
        }
    }

    void readQualifiedRule(std::string& out, bool nested) {
        const CSSScanner::Prelude prelude = scanner_.readPrelude(nested);
        if (prelude.end != PreludeEnd::block) return;
        const auto selector = prelude.bad ? std::nullopt : detail::scopeCSSSelectors(prelude.text);
        if (!selector) {
            // Read all the same: the rule's sources still count as the message's references.
            std::string ignored;
            readDeclarationList(ignored);
            if (scanner_.peek() == '}') ++scanner_.at;
            return;
        }
        const std::size_t head = out.size();
        out += *selector;
        out += '{';
        const std::size_t body = out.size();
        readDeclarationList(out, body);
        if (scanner_.peek() == '}') ++scanner_.at;
        if (out.size() == body) {
            out.resize(head);
        } else {
            out += '}';
        }
    }

    // The name up to ":" (consumed); false when the declaration is abandoned before one.
    bool readDeclarationName(std::string& name) {
        static constexpr detail::CSSByteSet kStops(":;{}/\\");
        while (!scanner_.atEnd()) {
            const std::size_t plain = scanner_.runEnd(kStops.bytes);
            if (plain > scanner_.at) {
                name.append(scanner_.text.substr(scanner_.at, plain - scanner_.at));
                scanner_.at = plain;
                continue;
            }
            const char c = scanner_.text[scanner_.at];
            if (c == ':') {
                ++scanner_.at;
                return true;
            }
            // Left unconsumed, as the declaration list acts on both: it steps over ";" and stops
            // at "}".
            if (c == ';' || c == '}') return false;
            if (c == '{') {
                ++scanner_.at;
                scanner_.skipBlock();
                return false;
            }
            if (scanner_.skipComment()) continue;
            ++scanner_.at;
            if (c == '\\') {
                scanner_.readEscape(&name);
            } else {
                name += c;
            }
        }
        return false;
    }

    // The raw value up to ";" outside brackets, "}" or the end; nothing when a bad string or a
    // block in it drops the declaration.
    std::optional<std::string_view> readDeclarationValue() {
        static constexpr detail::CSSByteSet kStops("\"'/\\{};()[]");
        const std::size_t start = scanner_.at;
        // Open round and square brackets, counted together: "[a)" comes back to 0 here, and the
        // mismatch is left to the declaration filter.
        std::size_t depth = 0;
        bool dropped = false;
        while (!scanner_.atEnd()) {
            scanner_.at = scanner_.runEnd(kStops.bytes);
            if (scanner_.atEnd()) break;
            const char c = scanner_.text[scanner_.at];
            // A ";" inside brackets belongs to the value, but "}" ends it at any depth, so the
            // open bracket in "p{x:a(b}" cannot swallow the rule after it.
            if ((c == ';' && depth == 0) || c == '}') break;
            if (c == '"' || c == '\'') {
                if (!scanner_.readString(nullptr)) dropped = true;
            } else if (scanner_.skipComment()) {
            } else if (c == '\\') {
                // The escaped byte is passed over with its backslash, so that an escaped quote or
                // bracket neither opens nor closes anything; the minimum covers a backslash that
                // ends the text.
                scanner_.at = std::min(scanner_.at + 2, scanner_.text.size());
            } else {
                ++scanner_.at;
                if (c == '(' || c == '[') {
                    ++depth;
                } else if ((c == ')' || c == ']') && depth > 0) {
                    --depth;
                } else if (c == '{') {
                    scanner_.skipBlock();
                    dropped = true;
                }
            }
        }
        if (dropped) return std::nullopt;
        return scanner_.text.substr(start, scanner_.at - start);
    }

    CSSScanner scanner_;
    ResourceResolver& resources_;
};

}  // namespace

std::string CSSSanitizer::sanitize(std::string_view styleSheet) const {
    const std::string text = preprocessed(styleSheet);
    std::string out;
    out.reserve(text.size());  // most of a sheet survives, at about its own length
    SheetReader(text, *resources_).readRuleList(out, 0);
    // With no "<" left, the sheet cannot contain the "</style" that would end its element.
    std::erase(out, '<');
    return repairedUTF8(std::move(out));
}

std::string CSSSanitizer::sanitizeDeclarations(std::string_view declarations) const {
    std::string text = preprocessed(declarations);
    // Done after the NULs have become U+FFFD and before any reading: an attribute value loses
    // these bytes, so "u", a form feed and "rl(" must be checked as the "url(" they will become.
    std::erase_if(text, detail::isDroppedFromAttributeValues);
    std::string out;
    SheetReader(text, *resources_).readDeclarationList(out);
    return repairedUTF8(std::move(out));
}

}  // namespace velmo
