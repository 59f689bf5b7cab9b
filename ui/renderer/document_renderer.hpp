#pragma once
// The thread page: one self-contained XHTML document holding every message of a thread, each in
// its own article with its mail CSS scoped to it, under a content security policy that lets
// nothing but inline images (and https images once a message allows them) load.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/renderer/link_target.hpp"
#include "ui/renderer/render_document.hpp"
#include "ui/renderer/renderer_theme.hpp"

namespace velmo {

class Url;

// A rendered page with what the web view needs to answer for it: the message keys written into
// it and the targets of its "velmo-link" URLs. Immutable once built; safe to share between threads.
struct RenderedDocument {
    struct Message {
        std::string id;   // the RenderMessage's
        std::string key;  // "m" and the message's zero-based position
        int blockedRemoteImageCount = 0;
        int removedTrackerCount = 0;
        int trackedLinkCount = 0;
        bool hasCollapsedQuote = false;
        bool declaresDarkScheme = false;
        bool isOnPaper = false;  // shown on a light card in dark mode

        bool operator==(const Message&) const = default;
    };

    std::string documentID;
    // Identifies the inputs within one run of the program; never stored or sent.
    std::int64_t fingerprint = 0;
    std::string html;
    std::vector<Message> messages;
    bool allowsRemoteImages = false;
    std::map<std::string, LinkTarget> links;  // "m1/2": the third link of the second message

    // The target of a "velmo-link://<key>/<index>" URL of this page; nothing for any other URL.
    [[nodiscard]] std::optional<LinkTarget> link(const Url& url) const;
    [[nodiscard]] std::optional<std::string> messageID(std::string_view key) const;
    [[nodiscard]] std::optional<std::string> key(std::string_view messageID) const;

    bool operator==(const RenderedDocument&) const = default;
};

// Builds thread pages with one theme and one set of texts. Pure: `render` touches nothing but its
// arguments, never fails and runs on any thread.
struct DocumentRenderer {
    RendererTheme theme;
    RendererStrings strings;

    [[nodiscard]] RenderedDocument render(const RenderDocument& document) const;

    bool operator==(const DocumentRenderer&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::RenderedDocument::Message> {
    std::size_t operator()(const velmo::RenderedDocument::Message& message) const noexcept;
};

template <>
struct std::hash<velmo::DocumentRenderer> {
    std::size_t operator()(const velmo::DocumentRenderer& renderer) const noexcept;
};
