/*
 * Turns one mail's tokens into a balanced HTML fragment, a style sheet, a link list and counters.
 * sanitize() gives each call a fresh Run, whose run() first scans ahead for what the wrapper's
 * opening tag needs, then handles the tokens once, in order. Start tags pass through skipping,
 * replacement, the allow-list and implicit closing before they are written to output_ and pushed
 * on stack_; end tags only pop that stack, so closing tags follow its order. While skippedElement_
 * is set, nothing is written. The totals are read after the last token, because the handlers and
 * the shared resolver gather them on the way.
 */
#include "ui/renderer/html_sanitizer.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <variant>

#include "platform/hash/hash_fields.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/renderer/detail/attribute_list.hpp"
#include "ui/renderer/detail/html_elements.hpp"
#include "ui/renderer/html_tokenizer.hpp"
#include "ui/renderer/mail_color_scheme.hpp"
#include "ui/renderer/resource_resolver.hpp"

namespace velmo {
namespace {

using detail::ElementInfo;
using detail::hasTrait;

constexpr std::size_t kNone = std::string::npos;
constexpr std::size_t kMaxOpenElements = 256;
constexpr std::size_t kRecentTextCharacters = 160;

bool isParagraph(std::string_view name) { return name == "p"; }
bool isAnchor(std::string_view name) { return name == "a"; }
bool isListItem(std::string_view name) { return name == "li"; }
bool isHeading(std::string_view name) { return hasTrait(name, detail::kHeading); }
bool isList(std::string_view name) { return name == "ul" || name == "ol"; }

// UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts scalars: of
// the bytes C3 A9 only C3 counts.
bool startsScalar(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// The last `count` scalars of valid UTF-8 text. Runs once per text: the window of `count` bytes
// is counted in one straight loop, and widened only for multi-byte scalars.
std::string_view lastCharacters(std::string_view text, std::size_t count) {
    // A scalar takes at least one byte, so a text of at most `count` bytes cannot hold more
    // scalars than that.
    if (text.size() <= count) return text;
    std::size_t at = text.size() - count;
    std::size_t starts = 0;
    // With count 2 and the bytes of "aéé" (5), the window starts at byte 3 and holds one start;
    // widening walks back to byte 1, where the second start is, and the result is "éé".
    for (std::size_t i = at; i < text.size(); ++i) starts += startsScalar(text[i]) ? 1 : 0;
    while (at > 0 && starts < count) starts += startsScalar(text[--at]) ? 1 : 0;
    while (at < text.size() && !startsScalar(text[at])) ++at;
    return text.substr(at);
}

// Mail text is mostly ASCII: fold that without the Unicode case tables.
std::string lowercasedText(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return lowercased(text);
    }
    return asciiLowercased(text);
}

// Matches the exact spelling with its semicolon. "a&nbsp;b" gives "a", a space, then "b" from
// offset 7.
std::string replacingNonBreakingSpaceReferences(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at = text.find("&nbsp;"); at != std::string_view::npos; at = text.find("&nbsp;", from)) {
        out.append(text.substr(from, at - from));
        out.push_back(' ');
        from = at + 6;
    }
    out.append(text.substr(from));
    return out;
}

}  // namespace

SanitizedMessage HTMLSanitizer::sanitize(std::string_view html) const {
    Run run(options, tokenize(html));
    return run.run();
}

// The resolver must read options_, since the parameter has been moved from by then; this relies on
// options_ being declared before resources_. The CSS sanitiser shares that resolver with the rest
// of the run.
HTMLSanitizer::Run::Run(Options options, std::vector<HTMLToken> tokens)
    : options_(std::move(options)),
      tokens_(std::move(tokens)),
      resources_(std::make_shared<ResourceResolver>(options_.remoteContent, options_.messageKey)),
      css_(resources_) {}

HTMLSanitizer::Run::~Run() = default;

SanitizedMessage HTMLSanitizer::Run::run() {
    // A first run moves output_ and links_ out, so a second call answers with an empty message
    // instead of leftovers.
    if (used_) return {};
    used_ = true;

    static const std::vector<HTMLAttribute> kNoAttributes;
    const std::vector<HTMLAttribute>* htmlAttributes = nullptr;
    const std::vector<HTMLAttribute>* bodyAttributes = nullptr;
    for (const HTMLToken& token : tokens_) {
        const auto* tag = std::get_if<HTMLStartTag>(&token);
        if (tag == nullptr) continue;
        // The first html and the first body tag win, wherever they stand: the wrapper is written
        // before any content, so a late body tag must be found now. The pointers reach into
        // tokens_, which stays unchanged during the run.
        if (htmlAttributes == nullptr && tag->name == "html") htmlAttributes = &tag->attributes;
        if (bodyAttributes == nullptr && tag->name == "body") bodyAttributes = &tag->attributes;
        if (htmlAttributes != nullptr && bodyAttributes != nullptr) break;
    }
    declaresDarkScheme_ = MailColorSchemeRule::detect(tokens_) == MailColorScheme::ownDark;
    writeWrapperOpening(htmlAttributes ? *htmlAttributes : kNoAttributes,
                        bodyAttributes ? *bodyAttributes : kNoAttributes);

    // Gathered before the main loop because a quote looks at text that comes after it. Without the
    // option no quote is folded and the list stays empty.
    if (options_.collapsesQuotedText) {
        for (std::size_t position = 0; position < tokens_.size(); ++position) {
            if (std::holds_alternative<HTMLText>(tokens_[position])) textPositions_.push_back(position);
        }
    }

    for (std::size_t position = 0; position < tokens_.size(); ++position) {
        const HTMLToken& token = tokens_[position];
        if (const auto* text = std::get_if<HTMLText>(&token)) {
            if (!skippedElement_) handleText(text->text);
        } else if (const auto* start = std::get_if<HTMLStartTag>(&token)) {
            handleStartTag(*start, position);
        } else if (const auto* end = std::get_if<HTMLEndTag>(&token)) {
            handleEndTag(*end);
        } else {
            // What remains must be raw text: with a further kind of token, std::get would throw
            // here.
            handleRawText(std::get<HTMLRawText>(token).text);
        }
    }
    while (!stack_.empty()) closeCurrent();
    // The stack has to be empty by now, or this tag would close one of the mail's elements instead
    // of the wrapper.
    output_ += "</div>";

    SanitizedMessage result;
    result.bodyHTML = std::move(output_);
    // colorRules_ is sorted by key, so the separate order list decides the sequence. These rules
    // precede the mail's own sheets, which therefore win at equal specificity and importance.
    for (const auto& key : colorRuleOrder_) result.styleSheet += colorRules_.at(key);
    for (std::size_t i = 0; i < styleSheets_.size(); ++i) {
        if (i > 0) result.styleSheet.push_back('\n');
        result.styleSheet += styleSheets_[i];
    }
    result.links = std::move(links_);
    result.inlineContentIDs = resources_->contentIDs();
    // A blocked URL already known as a tracker is not reported as a blocked image: three listed
    // URLs with one in the tracker set count as 2.
    for (const auto& url : resources_->blockedRemoteURLs()) {
        if (!blockedTrackerURLs_.contains(url)) ++result.blockedRemoteImageCount;
    }
    result.removedTrackerCount = removedTrackers_;
    result.trackedLinkCount = static_cast<int>(trackedLinks_.size());
    result.declaresDarkScheme = declaresDarkScheme_;
    result.hasCollapsedQuote = hasCollapsedQuote_;
    return result;
}

void HTMLSanitizer::Run::handleText(const std::string& text) {
    // A cheap first test: bytes of multi-byte characters count as visible, and so does "&nbsp;",
    // which is only found empty after replacement and trimming below.
    const bool visible =
        std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) > 0x20; });
    if (visible) {
        // Most text holds no "&nbsp;": then it is trimmed in place rather than copied.
        std::string spaced;
        // The replaced, trimmed and lower-cased forms serve only visibleTextBytes_ and
        // recentText_; the output below is made from the original text.
        std::string_view replaced = text;
        if (text.find("&nbsp;") != std::string::npos) {
            spaced = replacingNonBreakingSpaceReferences(text);
            replaced = spaced;
        }
        const std::string_view trimmed = trimWhitespaceAndNewlines(replaced);
        if (!trimmed.empty()) {
            visibleTextBytes_ += trimmed.size();
            // Only the tail can stay in the window, so only the tail is lower-cased.
            recentText_ += ' ';
            recentText_ += lowercasedText(lastCharacters(trimmed, kRecentTextCharacters));
            // Counted again after joining, since the old window, the space and the new tail can
            // exceed the limit together. With a full window, a ten-character text pushes out the
            // eleven oldest characters.
            const std::string_view kept = lastCharacters(recentText_, kRecentTextCharacters);
            recentText_.erase(0, recentText_.size() - kept.size());
        }
    }
    // The explicit length 3 is needed because the set begins with NUL. "&" is not in it, so text
    // holding only references is copied as it stands.
    if (text.find_first_of(std::string_view("\0<>", 3)) != std::string::npos) {
        detail::appendEscapedText(output_, text);
    } else {
        output_ += text;
    }
}

void HTMLSanitizer::Run::handleRawText(const std::string& text) {
    // The start tag before this token left its name in pendingRawElement_. Content of raw-text
    // elements other than style is dropped here.
    if (pendingRawElement_ != "style" || skippedElement_) return;
    // The media query is joined to the sheet before sanitising, so it goes through the CSS
    // sanitiser too: media "print" gives "@media print{...}".
    const std::string sheet = pendingStyleMedia_ ? "@media " + *pendingStyleMedia_ + "{" + text + "}" : text;
    styleSheets_.push_back(css_.sanitize(sheet));
}

void HTMLSanitizer::Run::handleStartTag(const HTMLStartTag& tag, std::size_t position) {
    const ElementInfo info = detail::elementInfo(tag.name);
    // Raw-text elements are never written or pushed; their tag only prepares handleRawText(),
    // which checks for skipping itself.
    if (info.is(detail::kRawText)) {
        pendingRawElement_ = tag.name;
        pendingStyleMedia_.reset();
        if (tag.name != "style") return;
        for (const HTMLAttribute& attribute : tag.attributes) {
            if (attribute.name != "media") continue;
            const std::string_view media = trimWhitespaceAndNewlines(attribute.value);
            // A brace in the query could end the @media block early and let rules out of it, so
            // such a value becomes "not all", which matches no medium. An empty value leaves the
            // sheet unwrapped.
            if (!media.empty()) {
                pendingStyleMedia_ =
                    media.find_first_of("{}") != std::string_view::npos ? std::string("not all") : std::string(media);
            }
            break;
        }
        return;
    }
    // A self-closed svg or math has no content and no end tag to wait for. Were it to start
    // skipping, the text after "<svg/>" would be lost. On other names the slash is ignored.
    const bool selfClosingForeign = tag.selfClosing && (tag.name == "svg" || tag.name == "math");
    if (skippedElement_) {
        // Only tags of the skipped name are counted, so that the right end tag stops the skipping:
        // nested svg elements go 1, 2, 1, 0.
        if (tag.name == *skippedElement_ && !selfClosingForeign) ++skippedDepth_;
        return;
    }
    if (info.is(detail::kDropped)) {
        if (!selfClosingForeign) {
            skippedElement_ = tag.name;
            skippedDepth_ = 1;
        }
        return;
    }
    // From here on the replacement's name and traits count, while the raw-text and dropped tests
    // above used the name the mail wrote.
    const std::string_view name = info.replacement.empty() ? std::string_view(tag.name) : info.replacement;
    const ElementInfo element = info.replacement.empty() ? info : detail::elementInfo(name);
    // An element that is not allowed loses only its tag; its content is still handled. The
    // allow-list is asked first because closeImplicitlyBefore() already writes closing tags.
    if (!element.is(detail::kAllowed) || !closeImplicitlyBefore(name)) return;
    if (name == "br" || name == "wbr") {
        output_ += name == "br" ? "<br>" : "<wbr>";
        return;
    }
    if (name == "img") {
        writeImage(tag.attributes);
        return;
    }
    const bool isVoid = element.is(detail::kVoid);
    // At the limit the tag is left out and its content continues in the innermost open element;
    // void elements need no stack entry and still pass.
    if (!isVoid && stack_.size() >= kMaxOpenElements) return;
    // openQuoteFold() comes last in the condition because it can open a fold. The depth test keeps
    // one fold from opening inside another.
    const bool closesQuote =
        options_.collapsesQuotedText && !isVoid && quoteDepth_ == 0 && openQuoteFold(name, tag.attributes, position);

    AttributeList attributes;
    StyleParts style;
    for (const HTMLAttribute& attribute : tag.attributes) {
        applyAttribute(attribute.name, attribute.value, name, attributes, style);
    }
    // Needs the complete style and attributes, so it waits for the loop and must come before the
    // tag is written.
    removeBackgroundTracker(style, attributes);
    writeStartTag(name, attributes, style);
    if (!isVoid) pushOpen(name, closesQuote);
}

// Closes the elements an HTML parser would close by itself on meeting `name`, so that the written
// nesting is the nesting read back. Answers false for a table part without an open table, whose
// tag is then dropped.
bool HTMLSanitizer::Run::closeImplicitlyBefore(std::string_view name) {
    const auto closeAboveTableWhile = [this](std::size_t table, auto keepClosing) {
        while (stack_.size() > table + 1 && keepClosing(stack_.size() - 1)) closeCurrent();
    };
    const auto topmostAboveTable = [this](std::size_t table, auto matches) {
        for (std::size_t i = stack_.size(); i > table + 1; --i) {
            if (matches(i - 1)) return i - 1;
        }
        return kNone;
    };
    const bool needsTable = name == "tr" || name == "td" || name == "th" || hasTrait(name, detail::kTableSection) ||
                            name == "caption" || name == "colgroup" || name == "col";
    if (needsTable) {
        const std::size_t table = innermostTable();
        if (table == kNone) return false;
        if (name == "tr") {
            // With table, tbody, tr, td open, a new tr closes td and tr and then stops at tbody.
            // Without an open row, anything between the section or table and the top is closed
            // instead.
            const std::size_t row = topmostAboveTable(table, [this](std::size_t i) { return stack_[i].name == "tr"; });
            if (row != kNone) closeDownTo(row);
            closeAboveTableWhile(table, [this](std::size_t i) { return !openIs(i, detail::kTableSection); });
        } else if (name == "td" || name == "th") {
            // With table, tr, td, b open, a new td closes b and td and leaves the row open to take
            // it.
            const std::size_t cell = topmostAboveTable(table, [this](std::size_t i) { return openIs(i, detail::kTableCell); });
            if (cell != kNone) closeDownTo(cell);
            closeAboveTableWhile(table, [this](std::size_t i) {
                return stack_[i].name != "tr" && !openIs(i, detail::kTableSection);
            });
        } else if (name == "col") {
            closeAboveTableWhile(table, [this](std::size_t i) { return stack_[i].name != "colgroup"; });
        } else {
            closeAboveTableWhile(table, [](std::size_t) { return true; });
        }
    } else if (name == "li") {
        closeOpenListItem(false);
    } else if (name == "dd" || name == "dt") {
        closeOpenListItem(true);
    } else if (name == "a") {
        // Links cannot nest: with a and b open, a new a closes both, unless a scope boundary lies
        // between.
        const std::size_t anchor = searchScope(isAnchor, nullptr);
        if (anchor != kNone) closeDownTo(anchor);
    }

    if (name == "table") {
        const std::size_t table = innermostTable();
        if (table != kNone) {
            // A nested table may stay only inside a cell or caption of the outer one; anywhere
            // else it ends the outer table first.
            bool inCell = false;
            for (std::size_t i = table + 1; i < stack_.size() && !inCell; ++i) {
                inCell = openIs(i, detail::kTableCell) || stack_[i].name == "caption";
            }
            if (!inCell) closeDownTo(table);
        }
    }
    if (hasTrait(name, detail::kClosesParagraph)) {
        const std::size_t paragraph = searchScope(isParagraph, nullptr);
        if (paragraph != kNone) closeDownTo(paragraph);
    }
    // Only a heading on top of the stack is closed: h2 directly in h1 ends it, but h2 inside a b
    // within h1 does not.
    if (isHeading(name) && !stack_.empty() && openIs(stack_.size() - 1, detail::kHeading)) closeCurrent();
    return true;
}

// Looks down the stack for the item that a new one ends. In ul, li, div a new li closes div and
// li; in ul, li, ul it stops at the inner list, so the outer item stays open. The match comes
// before the boundary tests.
void HTMLSanitizer::Run::closeOpenListItem(bool definitionItems) {
    for (std::size_t i = stack_.size(); i > 0; --i) {
        const std::string& open = stack_[i - 1].name;
        if (definitionItems ? (open == "dd" || open == "dt") : open == "li") {
            closeDownTo(i - 1);
            return;
        }
        if (openIs(i - 1, detail::kScopeBoundary) || isList(open)) return;
        if (openIs(i - 1, detail::kBlock) && open != "div" && open != "p") return;
    }
}

void HTMLSanitizer::Run::handleEndTag(const HTMLEndTag& tag) {
    if (skippedElement_) {
        // The depth drops only when the name matches, since && skips the decrement otherwise.
        if (tag.name == *skippedElement_ && --skippedDepth_ == 0) skippedElement_.reset();
        return;
    }
    const ElementInfo info = detail::elementInfo(tag.name);
    const std::string_view name = info.replacement.empty() ? std::string_view(tag.name) : info.replacement;
    const ElementInfo element = info.replacement.empty() ? info : detail::elementInfo(name);
    // Parsers read a stray "</br>" as a line break; this must precede the void test, which would
    // discard it.
    if (name == "br") {
        output_ += "<br>";
        return;
    }
    if (!element.is(detail::kAllowed) || element.is(detail::kVoid)) return;

    std::size_t closing = kNone;
    if (name == "li") {
        // Stopping at a list keeps an end tag inside a nested list from closing the outer item.
        closing = searchScope(isListItem, isList);
    } else if (element.is(detail::kHeading)) {
        // Any heading's end tag closes the nearest open heading, so "</h2>" ends an h1.
        closing = searchScope(isHeading, nullptr);
    } else if (name == "td" || name == "th" || name == "tr" || element.is(detail::kTableSection) ||
               name == "caption" || name == "colgroup") {
        const std::size_t table = innermostTable();
        if (table == kNone) return;
        // Searches only above the innermost table, so a stray "</td>" in a nested table cannot
        // close the outer table's cell.
        for (std::size_t i = stack_.size(); i > table + 1 && closing == kNone; --i) {
            if (stack_[i - 1].name == name) closing = i - 1;
        }
    } else if (name == "table") {
        closing = innermostTable();
    } else {
        // A block's end looks through its scope; an inline element's end stops at any block.
        const auto boundary = element.is(detail::kBlock) ? detail::kScopeBoundary : detail::kBlock;
        for (std::size_t i = stack_.size(); i > 0 && closing == kNone; --i) {
            if (stack_[i - 1].name == name) {
                closing = i - 1;
            } else if (openIs(i - 1, boundary)) {
                break;
            }
        }
    }
    // Without a match the end tag vanishes. With one, everything opened inside is closed first:
    // "<b><i></b>" writes "</i></b>", and a later "</i>" finds nothing.
    if (closing != kNone) closeDownTo(closing);
}

void HTMLSanitizer::Run::writeStartTag(std::string_view name, const AttributeList& list, const StyleParts& style) {
    // Copied so that the joined style can be set without changing the caller's list. Values are
    // escaped below but names are not, so only names from the allow-list may arrive here.
    AttributeList attributes = list;
    const std::string joined = style.joined();
    if (!joined.empty()) attributes.set("style", joined);
    output_ += '<';
    output_ += name;
    for (const auto& [attribute, value] : attributes.entries) {
        output_ += ' ';
        output_ += attribute;
        output_ += "=\"";
        detail::appendEscapedAttributeValue(output_, value);
        output_ += '"';
    }
    output_ += '>';
}

std::size_t HTMLSanitizer::Run::innermostTable() const noexcept {
    for (std::size_t i = stack_.size(); i > 0; --i) {
        if (stack_[i - 1].name == "table") return i - 1;
    }
    return kNone;
}

std::size_t HTMLSanitizer::Run::searchScope(bool (*isTarget)(std::string_view),
                                            bool (*isBoundary)(std::string_view)) const {
    for (std::size_t i = stack_.size(); i > 0; --i) {
        const std::string& open = stack_[i - 1].name;
        // The target is tested before the boundaries, so an element that is both is still found.
        if (isTarget(open)) return i - 1;
        if (openIs(i - 1, detail::kScopeBoundary) || (isBoundary != nullptr && isBoundary(open))) return kNone;
    }
    return kNone;
}

void HTMLSanitizer::Run::pushOpen(std::string_view name, bool closesQuote) {
    // Both vectors must grow and shrink together, as openIs() indexes the traits by stack
    // position.
    stack_.push_back(OpenElement{std::string(name), closesQuote});
    stackTraits_.push_back(detail::elementInfo(name).traits);
}

void HTMLSanitizer::Run::closeCurrent() {
    // Requires a non-empty stack. The element is moved out first because its name is still needed
    // after the pop.
    const OpenElement closed = std::move(stack_.back());
    stack_.pop_back();
    stackTraits_.pop_back();
    output_ += "</";
    output_ += closed.name;
    output_ += '>';
    if (closed.name == "details") --quoteDepth_;
    // With details and a marked blockquote open, closing the blockquote writes
    // "</blockquote></details>", so one call can remove two elements.
    if (closed.closesQuote && !stack_.empty() && stack_.back().name == "details") closeCurrent();
}

// Closes the element at `position` and all above it. Closing a quote can take its fold along and
// leave fewer than `position` elements, so the loop has to compare with > and not !=.
void HTMLSanitizer::Run::closeDownTo(std::size_t position) {
    while (stack_.size() > position) closeCurrent();
}

}  // namespace velmo

std::size_t std::hash<velmo::HTMLSanitizer::Options>::operator()(
    const velmo::HTMLSanitizer::Options& options) const noexcept {
    // Hashes the three fields that equality compares, so equal options hash alike.
    return velmo::hashFields(options.remoteContent, options.messageKey, options.collapsesQuotedText);
}
