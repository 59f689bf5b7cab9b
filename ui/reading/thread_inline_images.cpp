#include "ui/reading/thread_inline_images.hpp"

#include <string_view>
#include <utility>
#include <vector>

#include "ui/reading/thread_pane_model.hpp"

namespace velmo {

asio::awaitable<std::optional<InlineImage>> ThreadInlineImages::image(std::string messageID, std::string contentID) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = messageID.find(ThreadPaneModel::kKeySeparator, start)) != std::string::npos;
         start = end + 1) {
        parts.push_back(messageID.substr(start, end - start));
    }
    parts.push_back(messageID.substr(start));
    // An id that itself holds the separator would split into more parts: such a key names nothing.
    if (parts.size() != 3) co_return std::nullopt;
    auto held = source;
    ThreadID thread{std::move(parts[0]), std::move(parts[1])};
    auto bytes = co_await held->inlineImage(std::move(contentID), std::move(parts[2]), std::move(thread));
    if (!bytes) co_return std::nullopt;
    co_return InlineImage{std::move(*bytes)};
}

}  // namespace velmo
