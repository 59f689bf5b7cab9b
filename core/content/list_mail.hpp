#pragma once
#include <array>
#include <map>
#include <string>
#include <string_view>

namespace velmo::ListMail {

inline constexpr std::string_view listUnsubscribeHeader = "List-Unsubscribe";
inline constexpr std::string_view listIDHeader = "List-Id";
inline constexpr std::string_view precedenceHeader = "Precedence";

// Precedence values that mean bulk mail (RFC 2076 section 3.9), in lower case.
inline constexpr std::array<std::string_view, 3> bulkPrecedences = {"bulk", "list", "junk"};

// True for mailing-list and bulk mail: a non-empty List-Unsubscribe or List-Id header, or a
// Precedence of "bulk", "list" or "junk". Header names compare without regard to letter case.
[[nodiscard]] bool isListMail(const std::map<std::string, std::string>& headers) noexcept;

}  // namespace velmo::ListMail
