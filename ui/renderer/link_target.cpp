/*
 * Turns a link's href into a target that pairs the URL to open with the host to show. Text passes
 * the checks on size, characters and scheme before it is parsed, and web links must also come out
 * with a host. Cleaning starts from such a target, and a web URL changed by the removal of
 * tracking is put through the host checks again.
 */
#include "ui/renderer/link_target.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "core/content/link_tracking.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/renderer/detail/url_text.hpp"

namespace velmo {
namespace {

// Counted after trimming and inclusive: 8,192 bytes pass, 8,193 do not.
constexpr std::size_t kMaxLinkBytes = 8'192;
constexpr std::array<std::string_view, 4> kAllowedLinkSchemes = {"http", "https", "mailto", "tel"};

std::optional<std::string> shownHost(const Url& url) {
    auto host = url.host();
    if (!host) return std::nullopt;
    // Web hosts are ASCII by now, and a page of many links should not pay for Unicode case rules.
    const bool isASCII = std::all_of(host->begin(), host->end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return isASCII ? asciiLowercased(*host) : lowercased(*host);
}

bool isWebScheme(const Url& url) {
    if (!url.scheme()) return false;
    const std::string scheme = asciiLowercased(*url.scheme());
    return scheme == "http" || scheme == "https";
}

}  // namespace

// The parameter has been moved from and hides the member, so the host must be read through
// this->url.
LinkTarget::LinkTarget(Url url) : url(std::move(url)) { host = shownHost(this->url); }

std::optional<LinkTarget> LinkTarget::fromHref(std::string_view href) {
    const std::string text = detail::trimmedURLText(href);
    if (text.empty() || text.size() > kMaxLinkBytes || text.find('\\') != std::string::npos) return std::nullopt;
    const auto scheme = detail::urlScheme(text);
    if (!scheme || std::find(kAllowedLinkSchemes.begin(), kAllowedLinkSchemes.end(), *scheme) == kAllowedLinkSchemes.end()) {
        return std::nullopt;
    }
    auto url = Url::parse(text);
    // The scheme was allowed as read from the text. The parsed URL must agree, or the list would
    // have judged a different scheme from the one opened.
    if (!url || !url->scheme() || asciiLowercased(*url->scheme()) != *scheme) return std::nullopt;
    const bool isWeb = *scheme == "http" || *scheme == "https";
    if (isWeb) {
        url = detail::plainHostURL(std::move(*url));
        if (!url) return std::nullopt;
    }
    LinkTarget target(std::move(*url));
    if (isWeb && (!target.host || target.host->empty())) return std::nullopt;
    return target;
}

std::optional<LinkTarget::Cleaned> LinkTarget::cleaned(std::string_view href) {
    auto target = fromHref(href);
    if (!target) return std::nullopt;
    // Mail and phone links skip the cleaning and count as untracked.
    if (!isWebScheme(target->url)) return Cleaned{std::move(*target), false};
    LinkTracking::Cleaned cleaning = LinkTracking::clean(target->url);
    const bool wasTracked = cleaning.isChanged();
    if (wasTracked) {
        // Showing the tracked original would keep what the user was promised removed.
        auto plain = detail::plainHostURL(std::move(cleaning.url));
        if (!plain || !isWebScheme(*plain)) return std::nullopt;
        target = LinkTarget(std::move(*plain));
        if (!target->host || target->host->empty()) return std::nullopt;
    }
    if (cleaning.scannedDestination) {
        // The scanner's URL still opens (it checks the page first); the user sees where it leads.
        if (const auto destination = detail::plainHostURL(*cleaning.scannedDestination)) {
            // Only the shown host changes, not the URL. If the destination has no plain form, the
            // link's own host stays.
            target->host = shownHost(*destination);
        }
    }
    return Cleaned{std::move(*target), wasTracked};
}

}  // namespace velmo

std::size_t std::hash<velmo::LinkTarget>::operator()(const velmo::LinkTarget& target) const noexcept {
    std::size_t seed = std::hash<velmo::Url>{}(target.url);
    const auto mix = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
    if (target.host) {
        // The 1 or 0 marks whether a host is present, so an empty host and a missing one feed the
        // hash differently.
        mix(1);
        mix(std::hash<std::string>{}(*target.host));
    } else {
        mix(0);
    }
    return seed;
}
