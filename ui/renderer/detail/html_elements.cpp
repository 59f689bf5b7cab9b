/*
 * Looks element names up in one table, built on first use, that tells which traits a name has and
 * which name replaces it, and escapes text and attribute values for output. The two escapers
 * differ because attribute values arrive decoded while text still carries its references.
 */
#include "ui/renderer/detail/html_elements.hpp"

#include <initializer_list>
#include <string_view>
#include <unordered_map>

namespace velmo::detail {
namespace {

using Table = std::unordered_map<std::string_view, ElementInfo>;

// Traits are added to what the name already has, so one name may stand in several lists: "td" ends
// up with kAllowed, kScopeBoundary, kTableCell and kBlock. A name seen for the first time starts
// with none.
void add(Table& table, std::initializer_list<std::string_view> names, ElementTrait trait) {
    for (const std::string_view name : names) table[name].traits |= trait;
}

// Keys and replacements are views of string literals, which outlive the table; a name built at run
// time would leave a dangling view.
Table makeTable() {
    Table table;
    add(table,
        {"a",   "abbr", "acronym", "b",   "bdi",    "bdo", "big",    "blockquote", "br",   "caption", "center",
         "cite", "code", "col",     "colgroup", "dd",  "del",    "dfn", "div",    "dl",         "dt",   "em",
         "font", "h1",   "h2",      "h3",  "h4",     "h5",  "h6",     "hr",  "i",      "img",        "ins",  "kbd",
         "li",   "mark", "nobr",    "ol",  "p",      "pre", "q",      "rp",  "rt",     "ruby",       "s",    "samp",
         "small", "span", "strike", "strong", "sub", "sup", "table", "tbody", "td", "tfoot", "th", "thead", "time",
         "tr",   "tt",   "u",       "ul",  "var",    "wbr"},
        kAllowed);
    add(table,
        {"object", "applet", "svg", "math", "template", "select", "datalist", "optgroup", "option", "audio", "video",
         "canvas", "frameset", "map", "portal"},
        kDropped);
    add(table, {"script", "style", "title", "textarea", "xmp", "iframe", "noembed", "noframes", "plaintext"}, kRawText);
    // These names are in the allowed list too, since kVoid alone doesn't allow an element.
    add(table, {"br", "hr", "img", "col", "wbr"}, kVoid);
    add(table, {"h1", "h2", "h3", "h4", "h5", "h6"}, kHeading);
    add(table, {"table", "td", "th", "caption"}, kScopeBoundary);
    add(table, {"tbody", "thead", "tfoot"}, kTableSection);
    add(table, {"td", "th"}, kTableCell);
    add(table,
        {"blockquote", "caption", "center", "col", "colgroup", "dd", "details", "div", "dl", "dt",
         "h1",         "h2",      "h3",     "h4",  "h5",       "h6", "hr",      "li",  "ol", "p",
         "pre",        "table",   "tbody",  "td",  "tfoot",    "th", "thead",   "tr",  "ul"},
        kBlock);
    add(table,
        {"blockquote", "center", "div", "dl", "h1", "h2", "h3", "h4", "h5", "h6", "hr", "ol", "p", "pre", "table", "ul"},
        kClosesParagraph);
    for (const std::string_view name : {"article", "section", "main", "header", "footer", "nav", "aside", "details",
                                        "summary", "figure", "figcaption", "hgroup", "dialog", "address", "fieldset",
                                        "legend", "marquee"}) {
        // A replaced name doesn't take on the traits of its replacement: "section" has none of its
        // own, so the traits of "div" need a second lookup.
        table[name].replacement = "div";
    }
    for (const std::string_view name : {"dir", "menu"}) table[name].replacement = "ul";
    table["listing"].replacement = "pre";
    for (const std::string_view name : {"label", "button", "output", "data", "blink"}) table[name].replacement = "span";
    return table;
}

}  // namespace

ElementInfo elementInfo(std::string_view name) noexcept {
    // Initialisation of a local static is thread-safe, and the table is only read afterwards, so
    // lookups need no lock.
    static const Table table = makeTable();
    const auto found = table.find(name);
    return found == table.end() ? ElementInfo{} : found->second;
}

void appendEscapedAttributeValue(std::string& out, std::string_view value) {
    for (const char c : value) {
        if (isDroppedFromAttributeValues(c)) continue;
        switch (c) {
            case '"': out += "&quot;"; break;
            // A value holding "&lt;" comes out as "&amp;lt;", so a reader decodes it back to the
            // same characters.
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out.push_back(c);
        }
    }
}

// Quotes pass unchanged, so the result fits between tags but not inside a quoted attribute. "&"
// passes too, because escaping it would turn "&amp;" into "&amp;amp;" and show the reference
// itself.
void appendEscapedText(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
            case '\0': break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out.push_back(c);
        }
    }
}

}  // namespace velmo::detail
