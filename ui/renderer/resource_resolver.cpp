/*
 * Turns one image source into what the page may carry, or drops it. The source is trimmed first,
 * then its prefix picks the path: content ID, this message's own inline address, image data, or
 * web address. Content IDs and blocked addresses pile up in the resolver across calls, so its
 * lists are complete once the last source has been resolved. The addresses it writes are accepted
 * again as input and lead to the same result.
 */
#include "ui/renderer/resource_resolver.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

#include "platform/text/utf8_text.hpp"
#include "platform/url/url.hpp"
#include "ui/renderer/detail/url_text.hpp"

namespace velmo {
namespace {

// Counted after decoding and trimming but before escaping, which can triple the length.
constexpr std::size_t kMaxContentIDBytes = 512;
constexpr std::size_t kMaxWebImageBytes = 8'192;
constexpr std::size_t kMaxDataURLBytes = 2'097'152;
constexpr std::string_view kContentIDCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~@";
constexpr std::array<std::string_view, 6> kDataImagePrefixes = {
    "data:image/png;base64,",  "data:image/jpeg;base64,", "data:image/jpg;base64,",
    "data:image/gif;base64,",  "data:image/webp;base64,", "data:image/bmp;base64,"};

// Just the text is folded to lower case, ASCII letters alone. A capital in the prefix would
// therefore never match.
bool startsWithIgnoringCase(std::string_view text, std::string_view lowerPrefix) {
    if (text.size() < lowerPrefix.size()) return false;
    for (std::size_t i = 0; i < lowerPrefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerPrefix[i]) return false;
    }
    return true;
}

std::string_view trimmedOfAngleBracketsAndSpaces(std::string_view id) {
    const auto first = id.find_first_not_of("<> ");
    if (first == std::string_view::npos) return {};
    // For "<logo@x>" the first kept index is 1 and the last 6, giving six characters. The view
    // points into the caller's text, which must outlive it.
    return id.substr(first, id.find_last_not_of("<> ") - first + 1);
}

// Every byte outside the content-ID characters is escaped, so the ID stays one path segment.
std::optional<std::string> escapedContentID(std::string_view id) {
    if (!isValidUTF8(id)) return std::nullopt;
    std::string escaped;
    escaped.reserve(id.size());
    for (const char c : id) {
        if (kContentIDCharacters.find(c) != std::string_view::npos) {
            escaped.push_back(c);
        } else {
            char code[4];
            // Without the cast a byte of 0x80 or more could be sign-extended, and C3 would print
            // as FFFFFFC3, cut off by the buffer.
            std::snprintf(code, sizeof code, "%%%02X", static_cast<unsigned char>(c));
            escaped += code;
        }
    }
    return escaped;
}

bool isBase64Byte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
           c == '=';
}

ResourceResolver::Resolution resolveDataURL(std::string_view cleaned) {
    if (cleaned.size() > kMaxDataURLBytes) return ResourceResolver::Dropped{};
    const auto prefix = std::find_if(kDataImagePrefixes.begin(), kDataImagePrefixes.end(),
                                     [cleaned](std::string_view p) { return startsWithIgnoringCase(cleaned, p); });
    if (prefix == kDataImagePrefixes.end()) return ResourceResolver::Dropped{};
    const std::string_view payload = cleaned.substr(prefix->size());
    if (payload.empty() || !std::all_of(payload.begin(), payload.end(), isBase64Byte)) {
        return ResourceResolver::Dropped{};
    }
    // Starting from the listed prefix turns "DATA:IMAGE/PNG" into lower case. The payload is
    // copied unchanged, since case matters in base64.
    std::string url(*prefix);
    url += payload;
    return ResourceResolver::Data{std::move(url)};
}

}  // namespace

ResourceResolver::Resolution ResourceResolver::resolve(std::string_view source) {
    const std::string cleaned = detail::trimmedURLText(source);
    // Browsers read a backslash in a web address as a slash, which can move the end of the host,
    // so such a source is refused whatever its kind.
    if (cleaned.empty() || cleaned.find('\\') != std::string::npos) return Dropped{};
    if (startsWithIgnoringCase(cleaned, "cid:")) return resolveContentID(cleaned.substr(4));
    // The resolver's own inline address for this message stands for the same part, so that
    // sanitising sanitised output changes nothing.
    const std::string ownInline = "velmo-cid://" + asciiLowercased(messageKey_) + "/";
    if (startsWithIgnoringCase(cleaned, ownInline)) return resolveContentID(cleaned.substr(ownInline.size()));
    if (startsWithIgnoringCase(cleaned, "data:")) return resolveDataURL(cleaned);
    // The page's own remote-image address stands for the web address it carries.
    const std::string remotePrefix = std::string(kRemoteImageScheme) + ":";
    if (startsWithIgnoringCase(cleaned, remotePrefix)) return resolveWebImage(std::string_view(cleaned).substr(remotePrefix.size()));
    return resolveWebImage(cleaned);
}

std::string ResourceResolver::Remote::source() const { return std::string(kRemoteImageScheme) + ":" + url; }

ResourceResolver::Resolution ResourceResolver::resolveContentID(std::string_view written) {
    const auto decoded = percentDecoded(written);
    // Decoding first keeps escapes from doubling: "a%20b" becomes "a b" and is written as "a%20b"
    // again. A malformed "50%" is used as it stands and ends as "50%25".
    std::string id(trimmedOfAngleBracketsAndSpaces(decoded ? std::string_view(*decoded) : written));
    if (id.empty() || id.size() > kMaxContentIDBytes) return Dropped{};
    const auto escaped = escapedContentID(id);
    if (!escaped) return Dropped{};
    // The ID is moved away here, so the escaped copy has to be made before. A repeated ID still
    // gets its address but no second entry.
    if (knownContentIDs_.insert(id).second) contentIDs_.push_back(std::move(id));
    return Inline{"velmo-cid://" + messageKey_ + "/" + *escaped};
}

ResourceResolver::Resolution ResourceResolver::resolveWebImage(std::string_view cleaned) {
    std::string text;
    if (startsWithIgnoringCase(cleaned, "//")) {
        text = "https:" + std::string(cleaned);
    } else if (startsWithIgnoringCase(cleaned, "https://")) {
        text = cleaned;
    } else if (startsWithIgnoringCase(cleaned, "http://")) {
        text = "https://" + std::string(cleaned.substr(7));
    } else {
        return Dropped{};
    }
    if (text.size() > kMaxWebImageBytes) return Dropped{};
    auto parsed = Url::parse(text);
    if (!parsed || !parsed->scheme() || asciiLowercased(*parsed->scheme()) != "https") return Dropped{};
    // A mail must not make the machine send requests to itself or its network, whatever the policy;
    // the reader still learns that an image was held back.
    if (const auto& host = parsed->percentEncodedHost(); host && detail::isLocalNetworkHost(*host)) {
        blockedRemoteURLs_.insert(parsed->text());
        return Blocked{parsed->text()};
    }
    // The links' host rule: a host browsers would read as another one ("0177.0.0.1" is 127.0.0.1)
    // must not load, nor be listed as what a blocked image would have fetched.
    const auto url = detail::plainHostURL(std::move(*parsed));
    if (!url) return Dropped{};
    const auto host = url->host();
    // A user name is refused after the local check, so an address with one on a local host still
    // counts as blocked.
    if (!host || host->empty() || url->components().userInfo) return Dropped{};
    if (policy_ == RemoteContentPolicy::allowed) return Remote{url->text()};
    blockedRemoteURLs_.insert(url->text());
    return Blocked{url->text()};
}

}  // namespace velmo
