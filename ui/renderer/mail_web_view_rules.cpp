/*
 * Builds the scripts that run inside a mail page, reads back what they answer or post, and decides
 * on navigation, menus and scrolling from plain values. A script's text and the function that
 * reads its result form a pair: the order and types of the fields must change in both together.
 * Results of an unexpected shape become an empty result, not an error. Links from clicks, new
 * windows and hovering all go through documentLink, so only a link the shown document recognizes
 * comes out. Nothing is kept between calls except the script texts, which are built once.
 */
#include "ui/renderer/mail_web_view_rules.hpp"

#include <cmath>
#include <utility>

#include "platform/hash/hash_fields.hpp"
#include "platform/url/url.hpp"
#include "ui/renderer/document_renderer.hpp"

namespace velmo {
namespace {

// Without a default branch, a compiler can warn when a new case has no sentence. The empty text at
// the end serves only values outside the enumeration.
std::string loadErrorText(MailWebViewLoadError::Case which) {
    switch (which) {
        case MailWebViewLoadError::Case::failed: return "The message could not be shown.";
        case MailWebViewLoadError::Case::superseded: return "Another page replaced the message before it was shown.";
        case MailWebViewLoadError::Case::timedOut: return "The message took too long to show.";
        case MailWebViewLoadError::Case::contentProcessEnded:
            return "The message stopped showing because its page ended unexpectedly.";
        case MailWebViewLoadError::Case::contentProcessCannotStart:
            return "The message could not be shown because its page could not start.";
    }
    return {};
}

// Null for any other alternative; a bool is not converted. The pointer leads into the value and is
// good only as long as that value lives.
const double* scriptNumber(const ScriptValue& value) { return std::get_if<double>(&value.value); }

}  // namespace

// what() holds the fixed sentence for the case, while the engine's own text stays apart in
// engineError().
MailWebViewLoadError::MailWebViewLoadError(Case which, std::string engineError)
    : std::runtime_error(loadErrorText(which)), which_(which), engineError_(std::move(engineError)) {}

namespace MailWebViewRules {

const std::string& heightScript() {
    static const std::string script =
        "(function () {\n"
        "  var last = -1;\n"
        "  function report() {\n"
        "    if (!document.body) { return; }\n"
        "    var height = Math.ceil(document.body.getBoundingClientRect().height);\n"
        "    if (height !== last) {\n"
        "      last = height;\n"
        "      window.webkit.messageHandlers." + std::string(sizeHandlerName) + ".postMessage(height);\n"
        "    }\n"
        "  }\n"
        "  if (window.ResizeObserver && document.body) { new ResizeObserver(report).observe(document.body); }\n"
        "  window.addEventListener('load', report);\n"
        "  report();\n"
        "})();\n";
    return script;
}

// The element under the pointer may sit deep inside a link, so the script climbs until it meets an
// anchor with an href or runs out of elements. Remembering the last href keeps moves within one
// link silent. The mouseleave event does not bubble, so its listener has to be a capturing one.
const std::string& hoverScript() {
    const std::string post = "window.webkit.messageHandlers." + std::string(hoverHandlerName) + ".postMessage";
    static const std::string script =
        "(function () {\n"
        "  var last = '';\n"
        "  document.addEventListener('mouseover', function (event) {\n"
        "    var node = event.target;\n"
        "    var href = '';\n"
        "    while (node && node.nodeType === 1) {\n"
        "      if (node.tagName === 'A' && node.hasAttribute('href')) { href = node.getAttribute('href'); break; }\n"
        "      node = node.parentNode;\n"
        "    }\n"
        "    if (href !== last) { last = href; " + post + "(href); }\n"
        "  }, true);\n"
        // Leaving an element inside the page is not leaving the page: only the root's leave counts.
        "  document.addEventListener('mouseleave', function (event) {\n"
        "    if (event.target !== document.documentElement && event.target !== document) { return; }\n"
        "    if (last !== '') { " + post + "(''); }\n"
        "    last = '';\n"
        "  }, true);\n"
        "})();\n";
    return script;
}

// The name is the first non-empty one of: the aria-label, a toggle's ::before text, the visible
// text, the title, and the alt text of an image inside. Computed ::before text arrives in quotes
// with backslash escapes, which are stripped; an unquoted value such as none is ignored. The
// toggle event does not bubble, hence the capturing listener, and it reports only when the focused
// summary belongs to the details element that changed.
const std::string& focusScript() {
    const std::string post = "window.webkit.messageHandlers." + std::string(focusHandlerName) + ".postMessage";
    static const std::string script =
        "(function () {\n"
        // A quoted-text toggle's words are its style's, not its text.
        "  function toggleOf(element) {\n"
        "    var parent = element.parentNode;\n"
        "    return element.tagName === 'SUMMARY' && parent && parent.tagName === 'DETAILS' ? parent : null;\n"
        "  }\n"
        "  function nameOf(element, toggle) {\n"
        "    var label = element.getAttribute('aria-label') || '';\n"
        "    if (!label && toggle) {\n"
        "      var content = getComputedStyle(element, '::before').content || '';\n"
        "      if (content.charAt(0) === '\"') { label = content.slice(1, -1).replace(/\\\\(.)/g, '$1'); }\n"
        "    }\n"
        "    if (!label) { label = (element.innerText || '').replace(/\\s+/g, ' ').trim(); }\n"
        "    if (!label) { label = element.getAttribute('title') || ''; }\n"
        "    if (!label) { var image = element.querySelector('img[alt]'); if (image) { label = image.getAttribute('alt'); } }\n"
        "    return label;\n"
        "  }\n"
        "  function kindOf(element, toggle) {\n"
        "    if (toggle || element.tagName === 'BUTTON') { return 'button'; }\n"
        "    return element.tagName === 'A' && element.hasAttribute('href') ? 'link' : '';\n"
        "  }\n"
        "  function report(element) {\n"
        "    var toggle = toggleOf(element);\n"
        "    var open = toggle ? (toggle.open ? 1 : 0) : -1;\n"
        "    " + post + "([nameOf(element, toggle), open, kindOf(element, toggle)]);\n"
        "  }\n"
        "  document.addEventListener('focusin', function (event) {\n"
        "    if (event.target && event.target.nodeType === 1 && event.target !== document.body) { report(event.target); }\n"
        "  }, true);\n"
        // Onto another control, its own focusin reports it.
        "  document.addEventListener('focusout', function (event) {\n"
        "    if (!event.relatedTarget) { " + post + "(['', -1, '']); }\n"
        "  }, true);\n"
        "  document.addEventListener('toggle', function (event) {\n"
        "    var focused = document.activeElement;\n"
        "    if (focused && toggleOf(focused) === event.target) { report(focused); }\n"
        "  }, true);\n"
        "})();\n";
    return script;
}

// Reads the three fields that focusScript posts, in the same order. ["Read the story", -1, "link"]
// gives a link with no expanded state, and ["Earlier text", 0, "button"] gives a closed button.
std::optional<PageControl> focusedControl(const ScriptValue& body) {
    const auto* list = std::get_if<ScriptValue::List>(&body.value);
    if (list == nullptr || list->size() != 3) return std::nullopt;
    const auto* name = std::get_if<std::string>(&(*list)[0].value);
    const auto* expanded = std::get_if<double>(&(*list)[1].value);
    const auto* kind = std::get_if<std::string>(&(*list)[2].value);
    // The empty name covers both the report that focus has left, ['', -1, ''], and a control for
    // which the script found no name.
    if (name == nullptr || expanded == nullptr || kind == nullptr || name->empty()) return std::nullopt;
    PageControl control{*name, std::nullopt, PageControl::Kind::other};
    // A negative number leaves the state unset, so a control that cannot open stays distinct from
    // a closed toggle.
    if (*expanded >= 0) control.expanded = *expanded > 0;
    if (*kind == "link") control.kind = PageControl::Kind::link;
    if (*kind == "button") control.kind = PageControl::Kind::button;
    return control;
}

std::string accessibleName(const PageControl& control) {
    switch (control.kind) {
        case PageControl::Kind::link: return control.name + ", link";
        case PageControl::Kind::button: return control.name + ", button";
        case PageControl::Kind::other: break;
    }
    return control.name;
}

// getBoundingClientRect measures from the visible top, so the scroll offset is added to get a
// position that scrolling does not change: a top of -150 at scrollY 400 is 250 in the page. The
// text is a single expression whose value is the answer messageFrames reads.
const std::string& messageFramesScript() {
    static const std::string script =
        "Array.from(document.querySelectorAll('article[data-velmo-message]')).map(function (article) {\n"
        "  var rect = article.getBoundingClientRect();\n"
        "  return [article.getAttribute('data-velmo-message'), rect.top + window.scrollY, rect.height];\n"
        "})";
    return script;
}

std::optional<std::string> scrollToMessageScript(const RenderedDocument* shown, std::string_view messageID,
                                                 bool animated) {
    if (shown == nullptr) return std::nullopt;
    // Articles are marked with the document's key for a message, not with its ID. messageFrames
    // maps the other way when it reads them back.
    const std::optional<std::string> key = shown->key(messageID);
    if (!key) return std::nullopt;
    return "(function () {\n"
           "  var article = document.querySelector('article[data-velmo-message=\"" + *key + "\"]');\n"
           "  if (article) { article.scrollIntoView({ block: 'start', behavior: '" +
           std::string(animated ? "smooth" : "instant") + "' }); }\n"
           "  return 0;\n"
           "})()";
}

// A missing answer or one that is not a number counts as a height of 0.
double contentHeight(const std::optional<ScriptValue>& answer) {
    if (!answer) return 0;
    const double* height = scriptNumber(*answer);
    return height != nullptr ? *height : 0;
}

// All or nothing: if either number is missing or of another type, both stay 0, so a caller never
// gets a width without its height.
ContentSize contentSize(const std::optional<ScriptValue>& answer) {
    if (!answer) return {};
    const auto* list = std::get_if<ScriptValue::List>(&answer->value);
    if (list == nullptr || list->size() != 2) return {};
    const double* width = scriptNumber((*list)[0]);
    const double* height = scriptNumber((*list)[1]);
    if (width == nullptr || height == nullptr) return {};
    return {*width, *height};
}

std::vector<MessageFrame> messageFrames(const std::optional<ScriptValue>& answer, const RenderedDocument* shown) {
    std::vector<MessageFrame> frames;
    if (!answer || shown == nullptr) return frames;
    const auto* entries = std::get_if<ScriptValue::List>(&answer->value);
    if (entries == nullptr) return frames;
    // An entry that is not a list discards the whole answer, whereas a list with wrong fields
    // loses only itself below. With a known key "a", [["a", 0, 10], 5] gives no frames, but [["a",
    // 0, 10], ["b", 0]] gives the first.
    for (const ScriptValue& entry : *entries) {
        if (!std::holds_alternative<ScriptValue::List>(entry.value)) return {};
    }
    for (const ScriptValue& entry : *entries) {
        // std::get cannot throw here, because the loop above has established that each entry is a
        // list.
        const auto& fields = std::get<ScriptValue::List>(entry.value);
        if (fields.size() != 3) continue;
        const auto* key = std::get_if<std::string>(&fields[0].value);
        const double* top = scriptNumber(fields[1]);
        const double* height = scriptNumber(fields[2]);
        if (key == nullptr || top == nullptr || height == nullptr) continue;
        std::optional<std::string> id = shown->messageID(*key);
        if (!id) continue;
        frames.push_back({std::move(*id), *top, *height});
    }
    return frames;
}

namespace {

// Gives no link when there is no address or page, when the address does not parse, or when the
// page does not recognize it.
std::optional<LinkTarget> documentLink(const std::optional<std::string>& url, const RenderedDocument* shown) {
    if (!url || shown == nullptr) return std::nullopt;
    const std::optional<Url> parsed = Url::parse(*url);
    if (!parsed) return std::nullopt;
    return shown->link(*parsed);
}

}  // namespace

NavigationDecision decideNavigation(const NavigationRequest& request, int expectedLoads,
                                    const RenderedDocument* shown) {
    // All four conditions are needed to use up an expected load. A clicked link to "about:blank"
    // has another type, so it cannot be taken for the view's own load and goes on to the link
    // branch.
    if (request.mainFrame && expectedLoads > 0 && request.type == NavigationType::other &&
        request.url == "about:blank") {
        return {true, true, std::nullopt};
    }
    if (request.type == NavigationType::linkActivated && request.url) {
        // The trailing "#" limits this to anchors such as "about:blank#top". In a subframe the
        // same address falls through to the next line and is cancelled.
        if (request.mainFrame && request.url->starts_with("about:blank#")) return {true, false, std::nullopt};
        // A clicked link never navigates the view itself: it is handed over if the page knows it
        // and otherwise just cancelled.
        return {false, false, documentLink(request.url, shown)};
    }
    // The default decision refuses, which covers forms, reloads, history moves and unexpected
    // loads.
    return {};
}

// Only a clicked link can lead to something being opened; other requests for a window yield
// nothing.
std::optional<LinkTarget> newWindowLink(const NavigationRequest& request, const RenderedDocument* shown) {
    if (request.type != NavigationType::linkActivated) return std::nullopt;
    return documentLink(request.url, shown);
}

// The match is exact, and an absent address equals no text, so both "about:blank#top" and no
// address are refused.
bool allowsResponse(const std::optional<std::string>& url) { return url == "about:blank"; }

std::optional<LinkTarget> hoveredLink(std::string_view href, const RenderedDocument* shown) {
    // hoverScript posts an empty text once the pointer is no longer over a link.
    if (href.empty()) return std::nullopt;
    return documentLink(std::string(href), shown);
}

std::optional<double> reportedHeight(const ScriptValue& body, bool documentShown) {
    const double* height = scriptNumber(body);
    // Written as a negated comparison so that NaN is refused along with 0 and negative heights.
    if (height == nullptr || !documentShown || !(*height > 0)) return std::nullopt;
    return *height;
}

// Drops the unwanted items first and tidies separators afterwards, since removing an item can
// bring two together. For separator, copy, other, separator, other, separator, selectAll,
// separator without the link item, positions 0, 1, 3, 5, 6, 7 are kept and 1, 3, 6 remain.
std::vector<int> contextMenuPlan(const std::vector<MenuItemKind>& items, bool offerCopyLink) {
    std::vector<int> kept;
    if (offerCopyLink) kept.push_back(kCopyLinkItem);
    for (int index = 0; index < static_cast<int>(items.size()); ++index) {
        if (items[index] != MenuItemKind::other) kept.push_back(index);
    }
    const auto isSeparator = [&](int index) {
        // The link item's position is -1, so it must be ruled out before items is indexed.
        return index != kCopyLinkItem && items[index] == MenuItemKind::separator;
    };
    std::vector<int> tidy;
    for (const int index : kept) {
        // Skips a separator at the start or right after another one, so the first of a run stays.
        if (isSeparator(index) && (tidy.empty() || isSeparator(tidy.back()))) continue;
        tidy.push_back(index);
    }
    // One removal is enough, because the loop never leaves two separators side by side.
    if (!tidy.empty() && isSeparator(tidy.back())) tidy.pop_back();
    return tidy;
}

// Compares sizes without direction: dx 2 and dy -3 goes out, dx 5 and dy 3 stays with the page.
bool forwardsScroll(bool forwardsVerticalScroll, double dx, double dy) {
    return forwardsVerticalScroll && std::fabs(dy) >= std::fabs(dx);
}

}  // namespace MailWebViewRules
}  // namespace velmo

// Uses the same fields that equality compares. A field that equality ignores must not be added, or
// equal frames could hash differently.
std::size_t std::hash<velmo::MessageFrame>::operator()(const velmo::MessageFrame& frame) const noexcept {
    return velmo::hashFields(frame.messageID, frame.top, frame.height);
}
