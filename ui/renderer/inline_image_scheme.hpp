#pragma once
// The serving end of the private "velmo-cid" scheme: a page's inline-image request names a
// message key and a content ID; the answer is the message part's bytes, checked by their magic
// bytes to be an image of a known type. No network, no cache. The toolkit's scheme registration
// (in the application) hands each request to the handler of the view that asked.
#include <asio/any_io_executor.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/async/task.hpp"
#include "ui/renderer/inline_image_providing.hpp"

namespace velmo {

// The image type the data's first 16 bytes show ("image/png", "image/jpeg", "image/gif",
// "image/webp", "image/bmp", "image/heic", "image/avif", "image/tiff"); nothing for any other data.
[[nodiscard]] std::optional<std::string_view> imageMIMEType(std::span<const std::uint8_t> data) noexcept;

// What one request asks for, when it can be served at all.
struct InlineImageRequest {
    std::string messageID;
    std::string contentID;

    // Nothing (the request fails as a missing file) for no URL, another scheme, no host, a
    // message key the page does not have, or no provider.
    [[nodiscard]] static std::optional<InlineImageRequest> decide(const std::optional<std::string>& url,
                                                                 const std::map<std::string, std::string>& messageIDs,
                                                                 bool hasProvider);

    bool operator==(const InlineImageRequest&) const = default;
};

// The https address a "velmo-remote:" request of the page names: nothing for no URL, another
// scheme, an address that is not https, or no provider. Where it leads is the provider's to check.
[[nodiscard]] std::optional<std::string> remoteImageAddress(const std::optional<std::string>& url, bool hasProvider);

// A served image: status 200 over HTTP/1.1 with exactly these header fields.
struct InlineImageResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::uint8_t> body;

    // Content-Type, Content-Length (the bytes sent), nosniff and no-store; nothing when the
    // data is not a known image.
    [[nodiscard]] static std::optional<InlineImageResponse> make(std::vector<std::uint8_t> data);
};

// One request of a page, as the toolkit gives it. The handler calls `respond` or `fail` at most
// once, and neither after the request was stopped.
class URLSchemeTask {
public:
    virtual ~URLSchemeTask() = default;
    [[nodiscard]] virtual std::optional<std::string> url() const = 0;
    virtual void respond(const InlineImageResponse& response) = 0;
    // The missing-file error, with no response.
    virtual void fail() = 0;
};

// One web view's handler of the scheme. Main thread only; made shared, since its serving tasks
// hold it weakly.
class InlineImageSchemeHandler : public std::enable_shared_from_this<InlineImageSchemeHandler> {
public:
    explicit InlineImageSchemeHandler(asio::any_io_executor mainExecutor);
    ~InlineImageSchemeHandler();
    InlineImageSchemeHandler(const InlineImageSchemeHandler&) = delete;
    InlineImageSchemeHandler& operator=(const InlineImageSchemeHandler&) = delete;

    // Set by the view when it is made and before each load; a started request keeps the
    // provider and message id it was started with.
    std::shared_ptr<InlineImageProviding> provider;
    // The "velmo-remote" requests' source, only while the page allows remote images.
    std::shared_ptr<RemoteImageProviding> remoteImages;
    std::map<std::string, std::string> messageIDs;  // message key -> message id

    void start(std::shared_ptr<URLSchemeTask> task);
    // Ends the request: its serving task is cancelled and the request hears nothing more.
    void stop(const URLSchemeTask& task);
    // Ends every open request (the view loads another page, resets or goes away).
    void stopAll();
    [[nodiscard]] std::size_t activeCount() const noexcept { return activeTasks_.size(); }

private:
    // An inline part of a message, or a web image's address.
    using Request = std::variant<InlineImageRequest, std::string>;
    void begin(std::shared_ptr<URLSchemeTask> task, Request request);
    static asio::awaitable<void> serve(std::weak_ptr<InlineImageSchemeHandler> handler,
                                       std::shared_ptr<InlineImageProviding> provider,
                                       std::shared_ptr<RemoteImageProviding> remoteImages, Request request,
                                       std::shared_ptr<URLSchemeTask> task);

    asio::any_io_executor executor_;
    std::map<const URLSchemeTask*, Task> activeTasks_;
};

}  // namespace velmo
