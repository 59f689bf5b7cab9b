#pragma once
#include <string>
#include <string_view>

#include "ui/search/search_footer.hpp"

namespace velmo {

// The search's fixed texts: the provider's name, the offers, the scope titles, what is announced
// and the footer lines. Views and models take them from here, so each is written once.
namespace SearchWording {

inline constexpr std::string_view providerName = "Gmail";

inline constexpr std::string_view widenOffer = "Search all mail";
inline constexpr std::string_view providerOffer = "Search Gmail too";

inline constexpr std::string_view allMail = "All mail";
inline constexpr std::string_view sent = "Sent";
inline constexpr std::string_view drafts = "Drafts";
inline constexpr std::string_view scheduled = "Scheduled";
inline constexpr std::string_view trash = "Trash";

inline constexpr std::string_view opened = "Search";
inline constexpr std::string_view closed = "Search closed";
inline constexpr std::string_view providerSearching = "Searching the rest of your mail in Gmail.";
inline constexpr std::string_view recentsCleared = "Recent searches cleared";

// The key caps of the field and its lists, written as the shortcut hints write those keys.
inline constexpr std::string_view tabKey = "Tab";
inline constexpr std::string_view escapeKey = "Esc";
inline constexpr std::string_view enterKey = "Enter";

// "Search all mail", or "Search " and the scope's title; the title decides, so a space named
// "All mail" reads as All mail does.
[[nodiscard]] std::string fieldPrompt(std::string_view scopeTitle);

// "Searching " and the scope's title: said when the scope changes.
[[nodiscard]] std::string searching(std::string_view scopeTitle);
// The footer row's line.
[[nodiscard]] std::string footer(SearchFooter footer);

}  // namespace SearchWording

}  // namespace velmo
