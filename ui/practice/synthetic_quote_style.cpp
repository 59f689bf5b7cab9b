/*
 * Writes the body of a reply together with the message it answers, in one of six mail program
 * shapes. reply() takes the date pattern and locale from layout(), has syntheticDateString()
 * format the date, and then joins header and quoted text by style. The Gmail and Apple Mail shapes
 * mark each quoted line, while the Outlook shapes copy the text unchanged below a header block.
 * Date formatters sit in one table for the whole process, so calls from several threads take turns
 * at its lock.
 */
#include "ui/practice/synthetic_quote_style.hpp"

#include <map>
#include <memory>
#include <mutex>

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "platform/text/text_split.hpp"

namespace velmo {
namespace {

struct QuoteLayout {
    std::string_view pattern;
    std::string_view locale;
};

// The pattern is also the key of the formatter table, so styles that share a pattern must share
// its locale, as the two German ones here do. Text between single quotes in a pattern, such as
// 'um', is printed literally.
QuoteLayout layout(SyntheticQuoteStyle::Case style) noexcept {
    switch (style) {
    case SyntheticQuoteStyle::gmail:
        return {"EEE, MMM d, yyyy 'at' h:mm a", "en_US"};
    case SyntheticQuoteStyle::appleMail:
        return {"d MMM yyyy, 'at' HH:mm", "en_GB"};
    case SyntheticQuoteStyle::outlook:
        return {"EEEE, MMMM d, yyyy h:mm a", "en_US"};
    case SyntheticQuoteStyle::gmailGerman:
    case SyntheticQuoteStyle::appleMailGerman:
        return {"dd.MM.yyyy 'um' HH:mm", "de_DE"};
    case SyntheticQuoteStyle::outlookGerman:
        return {"EEEE, d. MMMM yyyy HH:mm", "de_DE"};
    }
    // Reached only by a value outside the six cases. Leaving out a default label lets the compiler
    // warn when a new case is not handled.
    return {"dd.MM.yyyy 'um' HH:mm", "de_DE"};
}

std::string sender(const Participant& from) { return from.name + " <" + from.email + ">"; }

// Each line of the text behind "> ", an empty line as ">" alone; a trailing line feed gives a last
// empty line.
std::string quotedLines(std::string_view text) {
    std::string out;
    for (const std::string_view line : splitText(text, '\n')) {
        // A non-empty result means that a line came before, because even an empty line adds ">".
        if (!out.empty()) out += '\n';
        out += line.empty() ? ">" : "> ";
        out += line;
    }
    return out;
}

// Names only, without addresses. An empty name keeps its place, so "" and "Bo Ek" give "; Bo Ek".
std::string recipients(const std::vector<Participant>& to) {
    std::string out;
    for (std::size_t j = 0; j < to.size(); ++j) {
        if (j > 0) out += "; ";
        out += to[j].name;
    }
    return out;
}

// ICU formatters are not safe for concurrent use, so one lock covers finding, making and using them.
struct FormatterTable {
    std::mutex lock;
    // The transparent comparison lets find() take the string view without building a string first.
    std::map<std::string, std::unique_ptr<icu::SimpleDateFormat>, std::less<>> formatters;
};

FormatterTable& formatterTable() {
    static FormatterTable table;
    return table;
}

}  // namespace

std::string syntheticDateString(std::chrono::system_clock::time_point date, std::string_view format,
                                std::string_view locale) {
    auto& table = formatterTable();
    const std::lock_guard guard(table.lock);
    auto found = table.formatters.find(format);
    if (found == table.formatters.end()) {
        UErrorCode status = U_ZERO_ERROR;
        // ICU expects a zero-terminated name, which a string view does not promise, hence the
        // copy.
        const icu::Locale icuLocale(std::string(locale).c_str());
        auto formatter = std::make_unique<icu::SimpleDateFormat>(
            icu::UnicodeString::fromUTF8(icu::StringPiece(format.data(), static_cast<std::int32_t>(format.size()))),
            icuLocale, status);
        // Nothing is stored on failure, so the next call with this pattern tries again. The caller
        // gets an empty date.
        if (U_FAILURE(status)) return {};
        // A zone that cannot be made leaves the formatter's own default in place.
        if (std::unique_ptr<icu::TimeZone> utc(icu::TimeZone::createTimeZone("UTC"));
            utc && *utc != icu::TimeZone::getUnknown()) {
            // The formatter takes ownership of the zone, so the unique pointer has to let go of
            // it.
            formatter->adoptTimeZone(utc.release());
        }
        // Stored after the zone is set, so later calls find a finished formatter.
        found = table.formatters.emplace(std::string(format), std::move(formatter)).first;
    }
    // UDate is a double counting milliseconds since 1970 in UTC; 31 December 2026, 23:30 UTC is
    // 1798759800000.
    const auto milliseconds = std::chrono::duration_cast<std::chrono::duration<double, std::milli>>(date.time_since_epoch());
    icu::UnicodeString formatted;
    found->second->format(static_cast<UDate>(milliseconds.count()), formatted);
    std::string out;
    formatted.toUTF8String(out);
    return out;
}

std::string SyntheticQuoteStyle::reply(std::string_view text, const Quoted& quoted,
                                       std::optional<std::string_view> signature) const {
    std::string out(text);
    // A signature that is given but empty still adds its two line feeds; only an absent one adds
    // nothing.
    if (signature) {
        out += "\n\n";
        out += *signature;
    }
    const QuoteLayout shape = layout(value_);
    const std::string date = syntheticDateString(quoted.date, shape.pattern, shape.locale);
    switch (value_) {
    case gmail:
        out += "\n\nOn " + date + " " + sender(quoted.from) + " wrote:\n\n" + quotedLines(quoted.text);
        break;
    case appleMail:
        // In this shape the header belongs to the quotation and is marked as well. Its separator
        // line is "> " with a blank, unlike the bare ">" that quotedLines() writes for empty
        // lines.
        out += "\n\n> On " + date + ", " + sender(quoted.from) + " wrote:\n> \n" + quotedLines(quoted.text);
        break;
    case outlook:
        out += "\n\n-----Original Message-----\nFrom: " + sender(quoted.from) + "\nSent: " + date +
               "\nTo: " + recipients(quoted.to) + "\nSubject: " + quoted.subject + "\n\n" + quoted.text;
        break;
    case gmailGerman:
        out += "\n\nAm " + date + " schrieb " + sender(quoted.from) + ":\n\n" + quotedLines(quoted.text);
        break;
    case appleMailGerman:
        out += "\n\n> Am " + date + " schrieb " + sender(quoted.from) + ":\n> \n" + quotedLines(quoted.text);
        break;
    case outlookGerman:
        out += "\n\n" + std::string(32, '_') + "\nVon: " + sender(quoted.from) + "\nGesendet: " + date +
               "\nAn: " + recipients(quoted.to) + "\nBetreff: " + quoted.subject + "\n\n" + quoted.text;
        break;
    }
    return out;
}

}  // namespace velmo
