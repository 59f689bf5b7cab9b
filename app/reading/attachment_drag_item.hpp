#pragma once
// The payload of a chip dragged out of the window: the file is fetched only when a receiver asks
// for it, so a drag of a file that is not here yet waits for its download at the drop, and the
// receiver is handed a private copy of its own, never the local copy itself.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <gdkmm/contentprovider.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace velmo {

struct AttachmentDragItem {
    using Fetch = std::function<asio::awaitable<std::optional<std::filesystem::path>>()>;

    // The name the receiver is offered: the attachment's safe name.
    std::string filename;
    Fetch fetch;
};

// Offers the item as a "text/uri-list" of one file; a fetch that gives no file fails the transfer.
// The fetch runs on `main`, the copy on `files`.
[[nodiscard]] Glib::RefPtr<Gdk::ContentProvider> attachmentDragContent(AttachmentDragItem item,
                                                                       asio::any_io_executor main,
                                                                       asio::any_io_executor files);

}  // namespace velmo
