#include "core/rules/mail_domains.hpp"

#include <array>
#include <unordered_set>
#include <vector>

#include "platform/text/utf8_text.hpp"

namespace velmo::MailDomains {
namespace {

// Consumer mail services: at these an address belongs to a person, not to one organisation.
constexpr std::array<std::string_view, 54> kPublicDomains = {
    // International webmail
    "gmail.com", "googlemail.com", "outlook.com", "hotmail.com", "live.com", "msn.com", "yahoo.com",
    "aol.com", "icloud.com", "me.com", "mac.com", "protonmail.com", "proton.me", "gmx.com", "mail.com",
    "zoho.com", "yandex.com", "fastmail.com",
    // Germany, Austria, Switzerland
    "gmx.de", "gmx.at", "gmx.ch", "gmx.net", "web.de", "t-online.de", "freenet.de", "posteo.de",
    "mailbox.org", "arcor.de", "hotmail.de", "outlook.de", "yahoo.de", "aon.at", "chello.at", "a1.net",
    "bluewin.ch", "hispeed.ch", "sunrise.ch",
    // France
    "orange.fr", "wanadoo.fr", "free.fr", "sfr.fr", "laposte.net", "hotmail.fr", "yahoo.fr",
    // Italy
    "libero.it", "virgilio.it", "tiscali.it", "alice.it", "tim.it",
    // United States
    "comcast.net", "verizon.net", "att.net", "sbcglobal.net", "cox.net",
};

// Second-level labels under which some countries register organisations.
constexpr std::array<std::string_view, 31> kTwoLevelSuffixes = {
    "co.uk",  "org.uk", "ac.uk",  "gov.uk", "me.uk",  "ltd.uk", "com.au", "net.au",
    "org.au", "edu.au", "co.nz",  "org.nz", "co.jp",  "ne.jp",  "or.jp",  "ac.jp",
    "com.br", "com.mx", "com.ar", "com.tr", "com.cn", "com.hk", "com.sg", "com.tw",
    "co.in",  "co.za",  "co.kr",  "co.il",  "co.at",  "or.at",  "ac.at",
};

// Built on first use (thread-safe local statics) and only read afterwards.
const std::unordered_set<std::string_view>& publicDomains() {
    static const std::unordered_set<std::string_view> set(kPublicDomains.begin(), kPublicDomains.end());
    return set;
}
const std::unordered_set<std::string_view>& twoLevelSuffixes() {
    static const std::unordered_set<std::string_view> set(kTwoLevelSuffixes.begin(), kTwoLevelSuffixes.end());
    return set;
}

}  // namespace

std::optional<std::string> domain(std::string_view address) {
    const std::string key = lowercased(trimWhitespaceAndNewlines(address));
    const auto at = key.find('@');
    if (at == std::string::npos) return std::nullopt;
    std::string part = key.substr(at + 1);
    if (part.empty() || part.find('.') == std::string::npos) return std::nullopt;
    return part;
}

bool isPublic(std::string_view domain) { return publicDomains().contains(asciiLowercased(domain)); }

std::string organization(std::string_view domain) {
    const std::string lowered = asciiLowercased(domain);
    std::vector<std::string_view> pieces;
    std::string_view rest = lowered;
    for (;;) {
        const auto dot = rest.find('.');
        const std::string_view piece = rest.substr(0, dot);
        if (!piece.empty()) pieces.push_back(piece);
        if (dot == std::string_view::npos) break;
        rest.remove_prefix(dot + 1);
    }
    const auto joinedFrom = [&pieces](std::size_t first) {
        std::string joined;
        for (std::size_t i = first; i < pieces.size(); ++i) {
            if (!joined.empty()) joined += '.';
            joined += pieces[i];
        }
        return joined;
    };
    if (pieces.size() < 3) return joinedFrom(0);
    const std::string lastTwo = joinedFrom(pieces.size() - 2);
    if (twoLevelSuffixes().contains(lastTwo)) return joinedFrom(pieces.size() - 3);
    return lastTwo;
}

}  // namespace velmo::MailDomains
