#pragma once
#include <memory>

#include "ui/renderer/inline_image_providing.hpp"
#include "ui/sources/inbox_source.hpp"

namespace velmo {

// Serves a thread page's inline images from the inbox source. The page's message ids are the
// reading pane's message keys (account, thread and message ids joined by U+001F), which say where
// to look; any other id gives no image.
class ThreadInlineImages final : public InlineImageProviding {
public:
    explicit ThreadInlineImages(std::shared_ptr<InboxSource> source) : source(std::move(source)) {}

    asio::awaitable<std::optional<InlineImage>> image(std::string messageID, std::string contentID) override;

    const std::shared_ptr<InboxSource> source;
};

}  // namespace velmo
