#pragma once
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "platform/enums/raw_value.hpp"
#include "ui/practice/synthetic_thread.hpp"

namespace velmo {

// The seven fixed sample newsletters of the showcase threads; each page is a resource of the
// interface library named by the raw value.
enum class SyntheticNewsletter { saleRemote, saleInline, digest, receipt, ownDarkScheme, invitation, itinerary };

template <>
struct RawNames<SyntheticNewsletter> {
    static constexpr std::pair<SyntheticNewsletter, std::string_view> table[] = {
        {SyntheticNewsletter::saleRemote, "01-retail-sale-remote"},
        {SyntheticNewsletter::saleInline, "02-retail-sale-inline"},
        {SyntheticNewsletter::digest, "03-editorial-digest"},
        {SyntheticNewsletter::receipt, "05-order-receipt"},
        {SyntheticNewsletter::ownDarkScheme, "11-own-dark-scheme"},
        {SyntheticNewsletter::invitation, "22-calendar-invitation"},
        {SyntheticNewsletter::itinerary, "24-flight-itinerary"},
    };
};

namespace SyntheticNewsletters {

inline constexpr SyntheticNewsletter allCases[] = {
    SyntheticNewsletter::saleRemote, SyntheticNewsletter::saleInline, SyntheticNewsletter::digest,
    SyntheticNewsletter::receipt,    SyntheticNewsletter::ownDarkScheme, SyntheticNewsletter::invitation,
    SyntheticNewsletter::itinerary,
};

// The reserved domain of content ids and of links whose sender address has no domain.
inline constexpr std::string_view exampleDomain = "example.com";

[[nodiscard]] Participant sender(SyntheticNewsletter newsletter);
[[nodiscard]] std::string_view subject(SyntheticNewsletter newsletter) noexcept;
[[nodiscard]] std::string_view preview(SyntheticNewsletter newsletter) noexcept;
[[nodiscard]] bool hasListUnsubscribe(SyntheticNewsletter newsletter) noexcept;
[[nodiscard]] std::vector<SyntheticThread::File> files(SyntheticNewsletter newsletter);

// The newsletter as one message to the holder; a page that could not be read gives an empty body.
[[nodiscard]] SyntheticThread::Message message(SyntheticNewsletter newsletter, const Participant& me,
                                               double minutesBeforeNewest, bool isUnread);

// The pages, read from the library's resources on first use and kept; a missing or ill-formed
// page has no entry.
[[nodiscard]] const std::map<SyntheticNewsletter, std::string>& htmlFixtures();

}  // namespace SyntheticNewsletters

// The page of a generated automated mail: a newsletter (with hero image and unsubscribe link) or a
// service message. The variant (0 or more) picks the accent colour.
[[nodiscard]] std::string syntheticMailHTML(std::string_view senderName, std::string_view senderEmail, int variant,
                                            std::string_view subject, std::string_view snippet, bool isNewsletter);

}  // namespace velmo

template <>
struct std::hash<velmo::SyntheticNewsletter> : velmo::RawValueHash<velmo::SyntheticNewsletter> {};
