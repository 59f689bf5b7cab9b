#pragma once
#include <optional>
#include <string>
#include <string_view>

// Domains as the space templates see them: where an address lives, whether that is a consumer
// mail service rather than one organisation, and which registered domain a host belongs to.
namespace velmo::MailDomains {

// Trimmed and lowercased in full Unicode, everything after the first "@" (later "@" stay in it); absent
// without an "@", or when that part is empty or holds no ".".
[[nodiscard]] std::optional<std::string> domain(std::string_view address);

// Exact membership of the ASCII-lowercased domain in the consumer mail domains: a subdomain of
// one is not public.
[[nodiscard]] bool isPublic(std::string_view domain);

// The last two labels, or the last three under a two-level public suffix such as "co.uk"; a
// domain of fewer than three labels is its own organisation. ASCII-lowercased, empty labels
// dropped.
[[nodiscard]] std::string organization(std::string_view domain);

}  // namespace velmo::MailDomains
