#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/url/url.hpp"

namespace velmo {

// A link of a mail body as the user meets it: the URL that opens and the host shown for it.
struct LinkTarget {
    Url url;
    std::optional<std::string> host;  // lower-cased; absent for links without one (mailto, tel)

    // The shown host is the URL's decoded host, lower-cased.
    explicit LinkTarget(Url url);
    LinkTarget(Url url, std::optional<std::string> host) : url(std::move(url)), host(std::move(host)) {}

    // Only http, https, mailto and tel links survive, and web links only with a plain host.
    [[nodiscard]] static std::optional<LinkTarget> fromHref(std::string_view href);

    struct Cleaned;
    // `fromHref` with tracking removed from web links. A link whose cleaned form has no plain host
    // is dropped whole rather than kept with its tracking.
    [[nodiscard]] static std::optional<Cleaned> cleaned(std::string_view href);

    bool operator==(const LinkTarget&) const = default;
};

struct LinkTarget::Cleaned {
    LinkTarget target;
    bool wasTracked = false;  // tracking parameters or redirect wrappers were removed
    bool operator==(const Cleaned&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::LinkTarget> {
    std::size_t operator()(const velmo::LinkTarget& target) const noexcept;
};
