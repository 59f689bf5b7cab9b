/*
 * Serves the private image schemes of one web view. A request's URL is sorted into an inline part
 * or a remote address, and a URL that fits neither fails at once. Otherwise a serving task is
 * started and entered in a map keyed by the request's address. That map decides who may still
 * answer: stopping a request takes its entry out, and a serving task that finds no entry ends
 * without a word. The bytes a provider returns are sent only when their first bytes show a known
 * image type.
 */
#include "ui/renderer/inline_image_scheme.hpp"

#include <algorithm>
#include <array>

#include "platform/text/utf8_text.hpp"
#include "platform/url/url.hpp"

namespace velmo {
namespace {

// Checks the length before comparing, so data too short for a signature is simply no match. The
// cast matters where char is signed: there '\x89' is negative and would never equal the byte 0x89.
bool hasAt(std::span<const std::uint8_t> data, std::size_t offset, std::string_view bytes) {
    if (data.size() < offset + bytes.size()) return false;
    return std::equal(bytes.begin(), bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(offset),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

}  // namespace

// The first matching row wins. The cut to 16 bytes leaves room for the longest look, which ends at
// byte 12.
std::optional<std::string_view> imageMIMEType(std::span<const std::uint8_t> all) noexcept {
    const auto data = all.first(std::min<std::size_t>(all.size(), 16));
    if (hasAt(data, 0, "\x89PNG\r\n\x1a\n")) return "image/png";
    if (hasAt(data, 0, "\xff\xd8\xff")) return "image/jpeg";
    if (hasAt(data, 0, "GIF87a") || hasAt(data, 0, "GIF89a")) return "image/gif";
    // Bytes 4 to 7 hold the RIFF size and are skipped. "RIFF" alone is not enough, since WAVE
    // files begin with it too.
    if (hasAt(data, 0, "RIFF") && hasAt(data, 8, "WEBP")) return "image/webp";
    if (hasAt(data, 0, "BM")) return "image/bmp";
    if (hasAt(data, 4, "ftyp")) {
        // The brand is bytes 8 to 12, or fewer at the end of short data. Compared as raw bytes:
        // a byte that is not UTF-8 would be repaired into U+FFFD, which matches no brand either.
        const auto rest = data.subspan(std::min<std::size_t>(8, data.size()));
        const auto brandBytes = rest.first(std::min<std::size_t>(4, rest.size()));
        const std::string_view brand(reinterpret_cast<const char*>(brandBytes.data()), brandBytes.size());
        constexpr std::array<std::string_view, 5> heic = {"heic", "heix", "mif1", "msf1", "hevc"};
        if (std::find(heic.begin(), heic.end(), brand) != heic.end()) return "image/heic";
        if (brand == "avif") return "image/avif";
    }
    // The explicit length 4 keeps the zero byte: built from the bare literal, the view would end
    // at it, leaving "II*" or just "MM".
    if (hasAt(data, 0, std::string_view("II*\0", 4)) || hasAt(data, 0, std::string_view("MM\0*", 4))) {
        return "image/tiff";
    }
    return std::nullopt;
}

std::optional<InlineImageRequest> InlineImageRequest::decide(const std::optional<std::string>& url,
                                                             const std::map<std::string, std::string>& messageIDs,
                                                             bool hasProvider) {
    if (!url) return std::nullopt;
    const auto parsed = Url::parse(*url);
    // The scheme is compared exactly, with no folding of case.
    if (!parsed || parsed->scheme() != kInlineImageScheme) return std::nullopt;
    const auto host = parsed->host();
    if (!host) return std::nullopt;
    const auto found = messageIDs.find(*host);
    if (found == messageIDs.end() || !hasProvider) return std::nullopt;
    // The path begins with the slash after the host, which is not part of the content ID: "/logo"
    // becomes "logo". With no path, the content ID is empty and the request is still made.
    std::string path = parsed->path();
    if (!path.empty()) path.erase(0, 1);
    return InlineImageRequest{found->second, std::move(path)};
}

std::optional<std::string> remoteImageAddress(const std::optional<std::string>& url, bool hasProvider) {
    if (!url || !hasProvider) return std::nullopt;
    const std::string prefix = std::string(kRemoteImageScheme) + ":";
    // The prefix must match in exact case, while the scheme of the address behind it is compared
    // lower-cased.
    if (!url->starts_with(prefix)) return std::nullopt;
    std::string address = url->substr(prefix.size());
    const auto scheme = Url::parse(address);
    if (!scheme || !scheme->scheme() || asciiLowercased(*scheme->scheme()) != "https") return std::nullopt;
    return address;
}

std::optional<InlineImageResponse> InlineImageResponse::make(std::vector<std::uint8_t> data) {
    const auto type = imageMIMEType(data);
    if (!type) return std::nullopt;
    InlineImageResponse response;
    // The length is read here, before the bytes are moved into the body below. The type is a view
    // of a literal, so the move does not touch it.
    response.headers = {{"Content-Type", std::string(*type)},
                        {"Content-Length", std::to_string(data.size())},
                        {"X-Content-Type-Options", "nosniff"},
                        {"Cache-Control", "no-store"}};
    response.body = std::move(data);
    return response;
}

InlineImageSchemeHandler::InlineImageSchemeHandler(asio::any_io_executor mainExecutor)
    : executor_(std::move(mainExecutor)) {}

InlineImageSchemeHandler::~InlineImageSchemeHandler() { stopAll(); }

void InlineImageSchemeHandler::start(std::shared_ptr<URLSchemeTask> task) {
    const std::optional<std::string> url = task->url();
    if (auto request = InlineImageRequest::decide(url, messageIDs, provider != nullptr)) {
        begin(std::move(task), std::move(*request));
    } else if (auto address = remoteImageAddress(url, remoteImages != nullptr)) {
        begin(std::move(task), std::move(*address));
    } else {
        task->fail();
    }
}

void InlineImageSchemeHandler::begin(std::shared_ptr<URLSchemeTask> task, Request request) {
    // The raw pointer is only a key. The serving lambda holds the task itself, so the address
    // cannot be reused by another request while that lambda lives.
    const URLSchemeTask* identity = task.get();
    std::weak_ptr<InlineImageSchemeHandler> weak = weak_from_this();
    // The providers are copied into the lambda, so a later change of the handler's fields does not
    // reach this request. The handler is held weakly, so an open request does not keep it alive.
    activeTasks_.insert_or_assign(
        identity, Task::spawn(executor_, [weak, held = provider, remote = remoteImages, request = std::move(request), task]() {
            return serve(weak, held, remote, request, task);
        }));
}

void InlineImageSchemeHandler::stop(const URLSchemeTask& task) {
    const auto found = activeTasks_.find(&task);
    if (found == activeTasks_.end()) return;
    // The entry is erased before the cancel, so the serving task, however it resumes, finds
    // nothing and stays silent. The copy keeps the Task usable after the erase.
    const Task serving = found->second;
    activeTasks_.erase(found);
    serving.cancel();
}

void InlineImageSchemeHandler::stopAll() {
    // The exchange empties the member first, so the loop runs over a map that nothing else can
    // change.
    for (const auto& [identity, serving] : std::exchange(activeTasks_, {})) serving.cancel();
}

asio::awaitable<void> InlineImageSchemeHandler::serve(std::weak_ptr<InlineImageSchemeHandler> weak,
                                                      std::shared_ptr<InlineImageProviding> provider,
                                                      std::shared_ptr<RemoteImageProviding> remoteImages,
                                                      Request request, std::shared_ptr<URLSchemeTask> task) {
    std::optional<InlineImage> image;
    try {
        // The variant repeats the choice made in start, which saw that the matching provider was
        // not null.
        if (const auto* part = std::get_if<InlineImageRequest>(&request)) {
            image = co_await provider->image(part->messageID, part->contentID);
        } else {
            image = co_await remoteImages->image(std::get<std::string>(request));
        }
    } catch (...) {
        // A provider that gives up (or is cancelled) has no image; a stopped request hears nothing below.
    }
    const auto handler = weak.lock();
    if (!handler) co_return;
    // The handler and the entry are looked up only after the wait, since either may have gone
    // meanwhile.
    const auto found = handler->activeTasks_.find(task.get());
    if (found == handler->activeTasks_.end()) co_return;
    // The entry goes before the answer is sent, so a stop made from inside respond or fail finds
    // nothing to cancel.
    handler->activeTasks_.erase(found);
    if (!image) {
        task->fail();
        co_return;
    }
    const auto response = InlineImageResponse::make(std::move(image->data));
    if (!response) {
        task->fail();
        co_return;
    }
    task->respond(*response);
}

}  // namespace velmo
