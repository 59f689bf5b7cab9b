#pragma once
// What the web-view pool and the document view ask of one mail web view: load a page and learn
// how it went, say which page it shows, empty itself, take a frame size and the host's callbacks.
// The toolkit's view stands behind it in the application; ScriptedMailWebView in tests.
#include <asio/awaitable.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ui/renderer/document_renderer.hpp"
#include "ui/renderer/link_target.hpp"
#include "ui/renderer/renderer_theme.hpp"

namespace velmo {

// Width and height in points.
struct ViewportSize {
    double width = 0;
    double height = 0;

    bool operator==(const ViewportSize&) const = default;
};

class MailWebViewing {
public:
    using OpenLink = std::function<void(const LinkTarget&)>;
    using HoverLink = std::function<void(const std::optional<LinkTarget>&)>;
    using ContentHeightChange = std::function<void(double)>;

    virtual ~MailWebViewing() = default;

    // Shows `document` and returns once the page has finished; allows the view one automatic
    // reload again. Fails with the view's load errors (a newer load or a reset supersedes it).
    [[nodiscard]] virtual asio::awaitable<void> load(RenderedDocument document) = 0;
    // The fingerprint of the document the view shows or is loading; nothing once reset.
    [[nodiscard]] virtual std::optional<std::int64_t> renderedFingerprint() const = 0;
    // An empty page, no document, no hovered link; a pending load fails as superseded.
    virtual void reset() = 0;
    // The frame's size; its origin stays.
    virtual void setFrameSize(ViewportSize size) = 0;

    virtual void setStrings(RendererStrings strings) = 0;
    // What a screen reader calls the page while none of its controls holds the keyboard.
    virtual void setAccessibleName(std::string name) = 0;
    virtual void setOnOpenLink(OpenLink onOpenLink) = 0;
    virtual void setOnHoverLink(HoverLink onHoverLink) = 0;
    virtual void setOnContentHeightChange(ContentHeightChange onContentHeightChange) = 0;
    // Whether vertical scrolling goes to the enclosing scroll view.
    virtual void setScrollsWithEnclosingView(bool scrolls) = 0;
    // The page content's height; 0 on any failure.
    [[nodiscard]] virtual asio::awaitable<double> contentHeight() = 0;
};

}  // namespace velmo
