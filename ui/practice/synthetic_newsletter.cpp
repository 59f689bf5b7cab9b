/*
 * Builds sample mail from fixed data. A constant table gives each newsletter its sender, subject,
 * preview and unsubscribe flag, a switch gives its attachments, and the HTML pages come from the
 * library's resources. message() joins these three sources into one thread message.
 * syntheticMailHTML() uses neither the table nor the resources: it assembles a page from its
 * arguments, and escapes name, subject and snippet before they enter the markup. The page map is
 * built once on first use and not changed afterwards.
 */
#include "ui/practice/synthetic_newsletter.hpp"

#include <array>

#include "platform/text/text_split.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/resources/ui_resource.hpp"

namespace velmo {
namespace {

// The views point at string literals, so subject() and preview() can hand them out without copying
// and they stay valid for the whole run.
struct NewsletterRow {
    std::string_view name;
    std::string_view email;
    std::string_view subject;
    std::string_view preview;
    bool hasListUnsubscribe;
};

// By declaration order of the newsletters; the two sale pages come from the one shop.
constexpr std::array<NewsletterRow, 7> kRows = {{
    {"Fernhill Goods", "news@fernhill.example.com", "Mid-season sale: 30% off everything",
     "30% off everything until Sunday.", true},
    {"Fernhill Goods", "news@fernhill.example.com", "Mid-season sale: 30% off everything",
     "30% off everything until Sunday.", true},
    {"The Weekend Reader", "letters@weekendreader.example.com", "Four stories for a slow morning",
     "The quiet return of the night train, and three more stories.", true},
    {"Bramblewood Supply", "orders@bramblewood.example.com", "Thanks, your order is confirmed",
     "We will send another mail when it ships, usually within two working days.", false},
    {"Quayline", "summary@quayline.example.com", "Your weekly summary", "You merged 7 changes and reviewed 12.", true},
    {"Calendra", "calendar@calendra.example.com", "Invitation: Quarterly planning",
     "Wednesday 18 Nov 2026, 14:00 to 15:30. Room Atlas, 3rd floor.", false},
    {"Aerolis Airways", "bookings@aerolis.example.com", "Booking confirmed: Berlin to Lisbon, 26 Nov",
     "Booking reference LX8841. Thu 26 Nov, 07:05 from Berlin Brandenburg.", false},
}};

// The enumerator's number is the index, with no range check, so the table and the enum must keep
// the same order. For example, receipt has the value 3 and reads the fourth row, Bramblewood
// Supply. An enumerator added without a row would read past the table or take another newsletter's
// data.
const NewsletterRow& row(SyntheticNewsletter newsletter) noexcept { return kRows[static_cast<std::size_t>(newsletter)]; }

// The count of 10 is repeated as the modulus in syntheticMailHTML(), so both change together.
constexpr std::array<std::string_view, 10> kAccentColours = {
    "#1f5f8b", "#2f6f4f", "#8a4b2a", "#5a3e85", "#9a2f3f", "#33658a", "#6b6f2a", "#7a4f6d", "#2e6b6b", "#8a6d1f",
};

// An inline PNG whose content id is its base name at the example domain.
SyntheticThread::File inlineImage(std::string_view baseName, std::int64_t size) {
    return {std::string(baseName) + ".png", "image/png", size,
            std::string(baseName) + "@" + std::string(SyntheticNewsletters::exampleDomain)};
}

// Only the four characters the page needs: every attribute it writes is double-quoted, so
// apostrophes stay as they are (unlike the renderer's escaping).
std::string escaped(std::string_view text) {
    std::string out;
    // A lower bound: each escaped character makes the result longer than the input.
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        // One pass over the input means that the ampersand of an entity just written is not
        // escaped again: "a<b" becomes "a&lt;b". Bytes of multi-byte UTF-8 characters take the
        // default branch and stay whole.
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// The last non-empty piece of the address split at "@".
std::string_view domainOf(std::string_view address) {
    std::string_view last;
    for (const std::string_view piece : splitText(address, '@')) {
        if (!piece.empty()) last = piece;
    }
    // Reached with nothing kept for "" or "@@". Otherwise the result is a view into the caller's
    // address and lives no longer than that text.
    return last.empty() ? SyntheticNewsletters::exampleDomain : last;
}

}  // namespace

namespace SyntheticNewsletters {

Participant sender(SyntheticNewsletter newsletter) {
    return {std::string(row(newsletter).name), std::string(row(newsletter).email)};
}

std::string_view subject(SyntheticNewsletter newsletter) noexcept { return row(newsletter).subject; }

std::string_view preview(SyntheticNewsletter newsletter) noexcept { return row(newsletter).preview; }

bool hasListUnsubscribe(SyntheticNewsletter newsletter) noexcept { return row(newsletter).hasListUnsubscribe; }

// The names given here are tied to the HTML pages: the page of saleInline refers to its images by
// the content ids that inlineImage() derives, so renaming a file means changing the page as well.
std::vector<SyntheticThread::File> files(SyntheticNewsletter newsletter) {
    switch (newsletter) {
    case SyntheticNewsletter::saleInline:
        return {inlineImage("hero-sale", 48000), inlineImage("logo-fernhill", 48000), inlineImage("product-0", 48000),
                inlineImage("product-1", 48000), inlineImage("product-2", 48000)};
    case SyntheticNewsletter::ownDarkScheme:
        return {inlineImage("logo-light-mark", 6000), inlineImage("logo-dark-mark", 6000)};
    case SyntheticNewsletter::invitation:
        // No content id, so the calendar file is an ordinary attachment that a page cannot refer
        // to by "cid:".
        return {{"invite.ics", "text/calendar", 1840, std::nullopt}};
    // The remaining newsletters carry no files. Because of this branch, a new enumerator compiles
    // without a case of its own and gets an empty list.
    default:
        return {};
    }
}

SyntheticThread::Message message(SyntheticNewsletter newsletter, const Participant& me, double minutesBeforeNewest,
                                 bool isUnread) {
    // Fields not assigned below, such as cc, isFromMe and bodyState, keep the defaults of the
    // message type.
    SyntheticThread::Message message;
    message.from = sender(newsletter);
    message.to = {me};
    message.minutesBeforeNewest = minutesBeforeNewest;
    // The plain text is made from the table, not from the page, so it is filled even when the page
    // is absent.
    message.text = std::string(subject(newsletter)) + "\n\n" + std::string(preview(newsletter));
    const auto& pages = htmlFixtures();
    const auto page = pages.find(newsletter);
    message.html = page == pages.end() ? std::string() : page->second;
    message.preview = std::string(preview(newsletter));
    message.isUnread = isUnread;
    message.hasListUnsubscribe = hasListUnsubscribe(newsletter);
    message.files = files(newsletter);
    return message;
}

const std::map<SyntheticNewsletter, std::string>& htmlFixtures() {
    // Read once per process: showcase threads are rebuilt often. A static local is made once even
    // when several threads ask first.
    static const std::map<SyntheticNewsletter, std::string> pages = [] {
        std::map<SyntheticNewsletter, std::string> read;
        for (const auto newsletter : allCases) {
            // The raw value is the resource's base name, so digest is looked up as
            // "03-editorial-digest" with the type "html". Changing a raw value requires renaming
            // its resource.
            const auto page = uiResource(rawValue(newsletter), "html", "Newsletters");
            // The text is copied into the map, and a page that fails either check is skipped
            // without stopping the others.
            if (page && isValidUTF8(*page)) read.emplace(newsletter, std::string(*page));
        }
        return read;
    }();
    return pages;
}

}  // namespace SyntheticNewsletters

std::string syntheticMailHTML(std::string_view senderName, std::string_view senderEmail, int variant,
                              std::string_view subject, std::string_view snippet, bool isNewsletter) {
    // Negative variants are raised to 0 before the cast, which would otherwise turn -1 into a huge
    // unsigned number. Larger ones wrap round: 13 % 10 = 3 gives "#5a3e85".
    const std::string_view accent = kAccentColours[static_cast<std::size_t>(variant < 0 ? 0 : variant) % 10];
    const std::string domain(domainOf(senderEmail));
    const std::string name = escaped(senderName);
    const std::string title = escaped(subject);
    // Stays empty for a service message, so appending it further down adds no row.
    std::string hero;
    std::string_view closing;
    std::string_view button;
    std::string footer;
    if (isNewsletter) {
        // The title also stands inside the quoted alt attribute, which is why escaped() has to
        // replace double quotes.
        hero = "<tr><td style=\"padding:12px 28px 0 28px;\"><img src=\"https://img." + domain +
               "/issue/hero.jpg\" width=\"504\" height=\"220\" alt=\"" + title +
               "\" style=\"display:block;width:100%;height:auto;border-radius:6px;\"></td></tr>";
        closing = "This issue is a short one. Read it with a coffee, and write back if something in it made you think.";
        button = "Read the issue";
        footer = "You receive this because you signed up at " + name + ". <a href=\"https://" + domain +
                 "/unsubscribe\" style=\"color:#8a8a8e;\">Unsubscribe</a>";
    } else {
        closing = "You do not need to do anything. The details are in your account whenever you want to look at them.";
        button = "View details";
        footer = "This is a service message from " + name + " about your account.";
    }
    // Ends the open cell and row and starts the next one. It is used twice, after the headline and
    // after the snippet; the cell with the closing text is ended by the button row's own markup.
    // Moving one of these pieces would unbalance the table.
    constexpr std::string_view paragraph =
        "</td></tr><tr><td style=\"padding:12px 28px 0 28px;font:15px/23px Helvetica,Arial,sans-serif;color:#3a3a3c;\">";
    std::string page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>";
    page += title;
    page += "</title></head><body style=\"margin:0;padding:0;background:#f4f4f2;\"><table role=\"presentation\" "
            "width=\"100%\" cellpadding=\"0\" cellspacing=\"0\" style=\"background:#f4f4f2;\"><tr><td align=\"center\" "
            "style=\"padding:24px 12px;\"><table role=\"presentation\" width=\"560\" cellpadding=\"0\" cellspacing=\"0\" "
            "style=\"max-width:560px;width:100%;background:#ffffff;border-radius:10px;\"><tr><td style=\"padding:24px "
            "28px 0 28px;font:600 12px Helvetica,Arial,sans-serif;letter-spacing:.08em;text-transform:uppercase;color:";
    page += accent;
    page += ";\">";
    page += name;
    page += "</td></tr>";
    page += hero;
    page += "<tr><td style=\"padding:14px 28px 0 28px;font:600 22px/28px Georgia,'Times New Roman',serif;"
            "color:#1d1d1f;\">";
    page += title;
    page += paragraph;
    // Escaped in place because the snippet appears once, while name and title are reused and so
    // were escaped up front.
    page += escaped(snippet);
    page += paragraph;
    page += closing;
    page += "</td></tr><tr><td style=\"padding:20px 28px 24px 28px;\"><a href=\"https://";
    page += domain;
    page += "/view\" style=\"display:inline-block;background:";
    page += accent;
    page += ";color:#ffffff;font:600 14px Helvetica,Arial,sans-serif;text-decoration:none;padding:10px 18px;"
            "border-radius:6px;\">";
    page += button;
    page += "</a></td></tr><tr><td style=\"padding:16px 28px 24px 28px;border-top:1px solid #e6e6e3;"
            "font:12px/18px Helvetica,Arial,sans-serif;color:#8a8a8e;\">";
    page += footer;
    page += "</td></tr></table></td></tr></table></body></html>";
    return page;
}

}  // namespace velmo
