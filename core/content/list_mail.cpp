#include "core/content/list_mail.hpp"

#include "platform/text/utf8_text.hpp"

#include <algorithm>
#include <string_view>

namespace velmo::ListMail {
namespace {

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Header names are ASCII (RFC 5322 section 2.2), so letter case is folded in ASCII only.
bool equalsIgnoringCase(std::string_view name, std::string_view expected) {
    return name.size() == expected.size() &&
           std::equal(name.begin(), name.end(), expected.begin(), [](char a, char b) {
               return asciiLower(a) == asciiLower(b);
           });
}

}  // namespace

bool isListMail(const std::map<std::string, std::string>& headers) noexcept {
    return std::any_of(headers.begin(), headers.end(), [](const auto& header) {
        const auto& [name, value] = header;
        const std::string_view trimmed = trimSpacesAndTabs(value);
        if (trimmed.empty()) return false;
        if (equalsIgnoringCase(name, listUnsubscribeHeader) || equalsIgnoringCase(name, listIDHeader)) return true;
        if (!equalsIgnoringCase(name, precedenceHeader)) return false;
        const std::string lowered = lowercased(trimmed);
        return std::find(bulkPrecedences.begin(), bulkPrecedences.end(), lowered) != bulkPrecedences.end();
    });
}

}  // namespace velmo::ListMail
