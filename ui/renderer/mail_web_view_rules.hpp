#pragma once
// What a mail web view decides without asking the engine: which navigations and responses it
// lets through, what its context menu keeps, which page reports it passes on, and how it reads the
// answers of its page queries. The view on WebKit maps the engine's values onto these.
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ui/renderer/link_target.hpp"

namespace velmo {

struct RenderedDocument;

// A load of a mail web view that did not show its page.
class MailWebViewLoadError : public std::runtime_error {
public:
    enum class Case {
        failed,               // the navigation failed: the engine's error rides along
        superseded,           // a newer load or a reset took the view over
        timedOut,             // the page did not finish in time
        contentProcessEnded,  // the page's process ended while the load was in flight
        contentProcessCannotStart,  // no process for the page could start: nothing was loaded
    };
    explicit MailWebViewLoadError(Case which, std::string engineError = {});
    [[nodiscard]] Case which() const noexcept { return which_; }
    // For `failed`: the engine's own message, for the log.
    [[nodiscard]] const std::string& engineError() const noexcept { return engineError_; }

private:
    Case which_;
    std::string engineError_;
};

// A value a page script answered with, as far as the view reads it.
struct ScriptValue {
    using List = std::vector<ScriptValue>;
    std::variant<std::monostate, bool, double, std::string, List> value;
    bool operator==(const ScriptValue&) const = default;
};

// The top edge of a message's article in page coordinates and its height.
struct MessageFrame {
    std::string messageID;
    double top = 0;
    double height = 0;
    bool operator==(const MessageFrame&) const = default;
};

struct ContentSize {
    double width = 0;
    double height = 0;
    bool operator==(const ContentSize&) const = default;
};

namespace MailWebViewRules {

inline constexpr std::string_view worldName = "velmo.renderer";
inline constexpr std::string_view sizeHandlerName = "velmoSize";
inline constexpr std::string_view hoverHandlerName = "velmoHover";
inline constexpr std::string_view focusHandlerName = "velmoFocus";

// Posts the body's height, in whole pixels rounded up, each time it changes.
[[nodiscard]] const std::string& heightScript();
// Posts the raw href of the link under the pointer when it changes, and '' once on leaving.
[[nodiscard]] const std::string& hoverScript();
// Posts [name, expanded, kind] of the page's control that takes the keyboard, and again when a
// quoted-text toggle opens or closes: expanded 1 or 0 for a toggle, -1 for any other control;
// kind 'link', 'button' (a toggle is one) or ''; ['', -1, ''] once the keyboard leaves the page's
// controls.
[[nodiscard]] const std::string& focusScript();

inline constexpr std::string_view contentHeightScript =
    "document.body ? Math.ceil(document.body.getBoundingClientRect().height) : 0";
inline constexpr std::string_view contentSizeScript =
    "[document.documentElement.scrollWidth, document.documentElement.scrollHeight]";
inline constexpr std::string_view afterLoadScript = "document.body ? document.body.offsetHeight : 0";
[[nodiscard]] const std::string& messageFramesScript();
// Scrolls to the message's article; nothing when no page is shown or it has no such message.
[[nodiscard]] std::optional<std::string> scrollToMessageScript(const RenderedDocument* shown,
                                                               std::string_view messageID, bool animated);

[[nodiscard]] double contentHeight(const std::optional<ScriptValue>& answer);
[[nodiscard]] ContentSize contentSize(const std::optional<ScriptValue>& answer);
// In page order; entries that are malformed or name a key the page does not hold are left out.
[[nodiscard]] std::vector<MessageFrame> messageFrames(const std::optional<ScriptValue>& answer,
                                                      const RenderedDocument* shown);

// The engine's kinds of navigation.
enum class NavigationType { linkActivated, formSubmitted, backForward, reload, formResubmitted, other };

struct NavigationRequest {
    NavigationType type = NavigationType::other;
    std::optional<std::string> url;  // the request's address as the engine wrote it
    bool mainFrame = true;
};

struct NavigationDecision {
    bool allow = false;
    bool takesExpectedLoad = false;        // one of the view's own page loads went through
    std::optional<LinkTarget> openLink;    // to hand to the host before cancelling
    bool operator==(const NavigationDecision&) const = default;
};

// Nothing but the view's own loads of "about:blank" and jumps to an anchor of its page navigate.
[[nodiscard]] NavigationDecision decideNavigation(const NavigationRequest& request, int expectedLoads,
                                                  const RenderedDocument* shown);
// A request for a new window: the link to open instead, if the shown page knows it.
[[nodiscard]] std::optional<LinkTarget> newWindowLink(const NavigationRequest& request,
                                                      const RenderedDocument* shown);
[[nodiscard]] bool allowsResponse(const std::optional<std::string>& url);

// The link a hover report names: '' and unknown links name none.
[[nodiscard]] std::optional<LinkTarget> hoveredLink(std::string_view href, const RenderedDocument* shown);
// The page's control that holds the keyboard, as a focus report names it: its name, for a toggle
// whether it is open, and what kind of control it is.
struct PageControl {
    enum class Kind { link, button, other };
    std::string name;
    std::optional<bool> expanded;
    Kind kind = Kind::other;
    bool operator==(const PageControl&) const = default;
};
// None for a report that names no control, or one of the wrong kind.
[[nodiscard]] std::optional<PageControl> focusedControl(const ScriptValue& body);
// What the view's accessible node is named while the control holds the keyboard: its name and its
// kind ("Read the story, link"), which the node's own role, fixed when it is made, cannot say.
[[nodiscard]] std::string accessibleName(const PageControl& control);
// The height a size report passes on; nothing for one of the wrong kind, 0 or below, or with no page.
[[nodiscard]] std::optional<double> reportedHeight(const ScriptValue& body, bool documentShown);

enum class MenuItemKind { separator, copy, selectAll, other };
inline constexpr int kCopyLinkItem = -1;
// The items the menu keeps, as positions in `items` (kCopyLinkItem for the "Copy link" item, which
// comes first): only copying and selecting, with no separator at either end or next to another.
[[nodiscard]] std::vector<int> contextMenuPlan(const std::vector<MenuItemKind>& items, bool offerCopyLink);

// Whether a scroll goes to the enclosing scrolled view instead of the page (ties go out too).
[[nodiscard]] bool forwardsScroll(bool forwardsVerticalScroll, double dx, double dy);

}  // namespace MailWebViewRules
}  // namespace velmo

template <>
struct std::hash<velmo::MessageFrame> {
    std::size_t operator()(const velmo::MessageFrame& frame) const noexcept;
};
