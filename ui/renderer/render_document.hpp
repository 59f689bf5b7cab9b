#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/renderer/remote_content_policy.hpp"

namespace velmo {

// One message as the reading pane hands it to the page builder.
struct RenderMessage {
    std::string id;  // copied unchanged into the rendered page's message list
    std::optional<std::string> html;
    std::optional<std::string> text;
    RemoteContentPolicy remoteContent = RemoteContentPolicy::blocked;

    bool operator==(const RenderMessage&) const = default;
};

// The input of one page: its messages in the order they appear. The reading pane compares
// documents to reuse an earlier page.
struct RenderDocument {
    std::string id;
    std::vector<RenderMessage> messages;

    bool operator==(const RenderDocument&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::RenderMessage> {
    std::size_t operator()(const velmo::RenderMessage& message) const noexcept;
};

template <>
struct std::hash<velmo::RenderDocument> {
    std::size_t operator()(const velmo::RenderDocument& document) const noexcept;
};
