/*
 * Turns a typed phrase into one instant after `now`. The text is lower-cased and split into words,
 * a duration behind "in" is taken out, and the remaining words go through a chain of rules that
 * fill a day, a time or an offset. The first rule that fits a word wins, and a word that fits none
 * rejects the whole phrase. `parse` then combines the fields: a day outranks a lone time, and a
 * lone time outranks an offset. Failure travels up as an empty optional.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "core/sending/snooze_time.hpp"
#include "platform/text/decimal_integer.hpp"
#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo::SnoozeTime {
namespace {

using Component = Calendar::Component;
using Table = std::initializer_list<std::pair<std::string_view, int>>;

// Weekday numbers as `daysUntil` counts them, with Sunday as 1.
constexpr int kSnoozeTimePhrasesMonday = 2, kSnoozeTimePhrasesSaturday = 7;

// Compares whole words exactly, so a caller has to pass the word already lower-cased. The table is
// a temporary that lives until the call ends; the value is copied out of it.
std::optional<int> lookUp(Table table, std::string_view word) {
    for (const auto& [name, value] : table) {
        if (name == word) return value;
    }
    return std::nullopt;
}

bool isOneOf(std::string_view word, std::initializer_list<std::string_view> words) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// An integer that fits the calendar's fields.
std::optional<int> smallInteger(std::string_view text) {
    // The range is checked before the cast, because narrowing a larger value would silently yield
    // some other number.
    const auto value = decimalInteger(text);
    if (!value || *value < INT32_MIN || *value > INT32_MAX) return std::nullopt;
    return static_cast<int>(*value);
}

// Splits at any one character of `separators`. With `keepEmpty` the result has at least one piece
// and shows misplaced separators: "9:" gives "9" and "". Without it "21.3." gives just "21" and
// "3". The pieces are views into `word` and must not outlive its text.
std::vector<std::string_view> pieces(std::string_view word, std::string_view separators, bool keepEmpty) {
    std::vector<std::string_view> result;
    std::size_t start = 0;
    while (true) {
        const std::size_t stop = word.find_first_of(separators, start);
        const std::string_view piece = word.substr(start, stop == std::string_view::npos ? stop : stop - start);
        if (keepEmpty || !piece.empty()) result.push_back(piece);
        if (stop == std::string_view::npos) return result;
        // After a trailing separator `start` equals the length, which `substr` still accepts; it
        // yields an empty last piece.
        start = stop + 1;
    }
}

// Lower-cased, commas counted as spaces, split at every Unicode White_Space character.
std::vector<std::string> wordsOf(std::string_view text) {
    std::string lowered = lowercased(text);
    std::replace(lowered.begin(), lowered.end(), ',', ' ');
    std::vector<std::string> words;
    std::string current;
    // Taken after the commas are replaced, since the offsets index `lowered` as it now stands.
    // Neighbouring boundaries enclose one character, and the test `i + 1 < size` also copes with
    // an empty list.
    const std::vector<std::size_t> boundaries = graphemeBoundaries(lowered);
    for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
        const std::string_view character =
            std::string_view(lowered).substr(boundaries[i], boundaries[i + 1] - boundaries[i]);
        if (isWhitespaceCharacter(character)) {
            if (!current.empty()) words.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is emptied before the next word
            // is collected.
            current.clear();
        } else {
            current += character;
        }
    }
    // The last word has no space behind it to push it out.
    if (!current.empty()) words.push_back(std::move(current));
    return words;
}

// The first year, this one or the next, in which day `day` of month `month` exists and is not
// before today; the start of that day.
std::optional<Date> monthDay(int month, int day, Date today, const Calendar& calendar) {
    const int year = calendar.component(Component::year, today);
    for (const int candidateYear : {year, year + 1}) {
        // The calendar carries a day the month lacks into the next month, so the result is read
        // back and compared. For "feb 29" on 13 January 2027 the first try lands on 1 March and is
        // refused, and 2028 fits. On 1 March 2028 that year's date is past and 2029 has none, so
        // nothing is returned.
        const auto date = calendar.dateFrom({.year = candidateYear, .month = month, .day = day});
        if (date && calendar.component(Component::day, *date) == day &&
            calendar.component(Component::month, *date) == month && *date >= today) {
            return date;
        }
    }
    return std::nullopt;
}

bool isTomorrow(std::string_view word) { return isOneOf(word, {"tomorrow", "tmr", "tmrw", "tom"}); }

// "in" is deliberately absent from this list: one that `takeDuration` leaves behind matches no
// rule and rejects the phrase, as in "in the morning".
bool isFiller(std::string_view word) { return isOneOf(word, {"on", "at", "this", "the", "by", "until"}); }

// The instant or day a duration after now names: minutes and hours count from now, longer units
// from the start of today (the phrase's time of day, or the morning, comes later).
void applyDuration(const Duration& duration, Date now, Date today, const Calendar& calendar, Typed& typed) {
    // Writes one field and leaves the other alone. At 14:10 "in 2 hours" sets the offset to 16:10,
    // while "in 2 days" sets the day to midnight two days on. Where the calendar has no answer,
    // the field becomes unset.
    if (duration.unit == Component::minute || duration.unit == Component::hour) {
        typed.offset = calendar.dateByAdding(duration.unit, duration.amount, now);
    } else {
        typed.day = calendar.dateByAdding(duration.unit, duration.amount, today);
    }
}

// Reads "in <amount> <unit>" or "in <compact duration>" at the first "in" and takes its words out.
void takeDuration(std::vector<std::string>& words, Date now, Date today, const Calendar& calendar, Typed& typed) {
    // Runs before the word loop, so a day or time named anywhere else in the phrase overrides the
    // duration. A second "in" stays among the words and rejects the phrase.
    const auto in = std::find(words.begin(), words.end(), "in");
    if (in == words.end()) return;
    const auto index = static_cast<std::size_t>(in - words.begin());
    if (index + 2 < words.size()) {
        const auto amount = amountValue(words[index + 1]);
        const auto unit = durationUnit(words[index + 2]);
        if (amount && unit) {
            applyDuration({*amount, *unit}, now, today, calendar, typed);
            // The words must go, or the loop would meet "in" and reject the phrase. Erasing
            // invalidates `in`, so it comes last.
            words.erase(in, in + 3);
            return;
        }
    }
    // Reached too when three words are there but do not form a duration: in "in 2h 5pm" the word
    // "2h" is no amount, and is read here instead.
    if (index + 1 < words.size()) {
        if (const auto duration = compactDuration(words[index + 1])) {
            applyDuration(*duration, now, today, calendar, typed);
            words.erase(in, in + 2);
        }
    }
}

}  // namespace

std::optional<int> amountValue(std::string_view word) {
    if (const auto number = decimalInteger(word)) {
        // Digits outside the range end the search here, which keeps `Duration::amount` within 1 to
        // 999.
        if (*number >= 1 && *number <= 999) return static_cast<int>(*number);
        return std::nullopt;
    }
    return lookUp({{"a", 1}, {"an", 1}, {"one", 1}, {"two", 2}, {"three", 3}, {"four", 4}, {"five", 5},
                   {"six", 6}, {"seven", 7}, {"eight", 8}, {"nine", 9}, {"ten", 10}},
                  word);
}

// A lone "m" means minutes; months need at least "mo".
std::optional<Calendar::Component> durationUnit(std::string_view word) {
    if (isOneOf(word, {"m", "min", "mins", "minute", "minutes"})) return Component::minute;
    if (isOneOf(word, {"h", "hr", "hrs", "hour", "hours"})) return Component::hour;
    if (isOneOf(word, {"d", "day", "days"})) return Component::day;
    if (isOneOf(word, {"w", "wk", "wks", "week", "weeks"})) return Component::weekOfYear;
    if (isOneOf(word, {"mo", "month", "months"})) return Component::month;
    return std::nullopt;
}

std::optional<int> weekdayNumber(std::string_view word) {
    return lookUp({{"sun", 1}, {"sunday", 1}, {"mon", 2}, {"monday", 2}, {"tue", 3}, {"tues", 3}, {"tuesday", 3},
                   {"wed", 4}, {"weds", 4}, {"wednesday", 4}, {"thu", 5}, {"thur", 5}, {"thurs", 5},
                   {"thursday", 5}, {"fri", 6}, {"friday", 6}, {"sat", 7}, {"saturday", 7}},
                  word);
}

std::optional<int> partOfDayHour(std::string_view word) {
    return lookUp({{"morning", 9}, {"noon", 12}, {"midday", 12}, {"lunch", 12}, {"afternoon", 14}, {"evening", 18},
                   {"night", 20}},
                  word);
}

std::optional<int> monthNumber(std::string_view word) {
    // One closing dot is dropped, so "sept." and "mar." match like the bare forms.
    if (word.ends_with('.')) word.remove_suffix(1);
    static constexpr std::array<std::string_view, 12> kAbbreviations = {"jan", "feb", "mar", "apr", "may", "jun",
                                                                        "jul", "aug", "sep", "oct", "nov", "dec"};
    static constexpr std::array<std::string_view, 12> kNames = {
        "january", "february", "march",     "april",   "may",      "june",
        "july",    "august",   "september", "october", "november", "december"};
    for (std::size_t i = 0; i < 12; ++i) {
        if (word == kAbbreviations[i] || word == kNames[i]) return static_cast<int>(i) + 1;
    }
    if (word == "sept") return 9;
    return std::nullopt;
}

std::optional<int> dayOfMonth(std::string_view word) {
    // At most one ending is removed: "21st" and "21." both give 21, but "21st." leaves "21st",
    // which is no number. A bare "21" passes as well, which "march 21" relies on.
    for (const std::string_view suffix : {"st", "nd", "rd", "th", "."}) {
        if (word.ends_with(suffix)) {
            word.remove_suffix(suffix.size());
            break;
        }
    }
    const auto day = decimalInteger(word);
    // The month is not known here, so 31 passes for any of them; `monthDay` finds out whether the
    // date exists.
    if (!day || *day < 1 || *day > 31) return std::nullopt;
    return static_cast<int>(*day);
}

std::optional<Duration> compactDuration(std::string_view word) {
    // Splits at the first character that is not an ASCII digit: "30min" becomes "30" and "min".
    // "1.5h" becomes "1" and ".5h", which is no unit, so it is refused.
    const auto digitsEnd = std::find_if(word.begin(), word.end(), [](char c) { return c < '0' || c > '9'; });
    const auto digitCount = static_cast<std::size_t>(digitsEnd - word.begin());
    if (digitCount == 0) return std::nullopt;
    const auto amount = amountValue(word.substr(0, digitCount));
    const auto unit = durationUnit(word.substr(digitCount));
    if (!amount || !unit) return std::nullopt;
    return Duration{*amount, *unit};
}

std::optional<Date> numericDate(std::string_view word, Date today, const Calendar& calendar) {
    // One unreadable piece empties the whole list, so comparing its size with the number of pieces
    // detects the failure.
    const auto readAll = [](const std::vector<std::string_view>& parts) {
        std::vector<int> numbers;
        for (const std::string_view part : parts) {
            const auto number = smallInteger(part);
            if (!number) return std::vector<int>{};
            numbers.push_back(*number);
        }
        return numbers;
    };
    // ISO 8601's calendar date, year-month-day, with the calendar's own carry and no range check.
    const auto iso = pieces(word, "-", false);
    if (iso.size() == 3) {
        const auto numbers = readAll(iso);
        if (numbers.size() == 3) return calendar.dateFrom({.year = numbers[0], .month = numbers[1], .day = numbers[2]});
    }
    // Day first, as "21.3." or "21.3.2027"; two pieces need the closing dot, else "21.3" is 21:03.
    if (word.find('.') == std::string_view::npos) return std::nullopt;
    const auto dotted = pieces(word, ".", false);
    if (dotted.size() != 2 && dotted.size() != 3) return std::nullopt;
    // "9.30pm" also stops here, as two pieces without a closing dot, and is left for `clockTime`.
    if (dotted.size() == 2 && !word.ends_with('.')) return std::nullopt;
    const auto numbers = readAll(dotted);
    if (numbers.size() != dotted.size()) return std::nullopt;
    const int day = numbers[0], month = numbers[1];
    if (day < 1 || day > 31 || month < 1 || month > 12) return std::nullopt;
    // Without a year the date must exist and lie ahead or be today, so "31.4." gives nothing.
    if (numbers.size() == 2) return monthDay(month, day, today, calendar);
    // A year below 100 belongs to this century's numbering from 2000: 27 becomes 2027. With a year
    // given, a past date is returned as it is, and `parse` turns it down.
    const int year = numbers[2] < 100 ? numbers[2] + 2000 : numbers[2];
    return calendar.dateFrom({.year = year, .month = month, .day = day});
}

std::optional<ClockReading> clockTime(std::string_view word, std::optional<std::string_view> nextWord) {
    std::optional<char> meridiem;
    bool usesNextWord = false;
    for (const std::string_view ending : {"am", "pm", "a", "p"}) {
        // The word must be longer than the ending, so that something is left to read as the hour.
        if (word.size() > ending.size() && word.ends_with(ending)) {
            meridiem = ending.front();
            word.remove_suffix(ending.size());
            break;
        }
    }
    // An ending attached to the word takes precedence, and the next word is then left unused.
    // Apart from the word, just "am" and "pm" count, so "9 a" is no time.
    if (!meridiem && nextWord && (*nextWord == "am" || *nextWord == "pm")) {
        meridiem = nextWord->front();
        usesNextWord = true;
    }
    // Empty pieces are kept so that "9:" fails on its empty minute instead of passing as "9".
    const auto parts = pieces(word, ":.", true);
    if (parts.size() > 2) return std::nullopt;
    const auto hour = smallInteger(parts[0]);
    const auto minute = parts.size() == 2 ? smallInteger(parts[1]) : std::optional<int>(0);
    if (!hour || !minute || *minute < 0 || *minute > 59) return std::nullopt;
    if (meridiem) {
        if (*hour < 1 || *hour > 12) return std::nullopt;
        // Twelve is the odd one: 12am is hour 0 and 12pm stays 12, while 3pm becomes 15.
        const int hourOfDay = *meridiem == 'p' ? (*hour == 12 ? 12 : *hour + 12) : (*hour == 12 ? 0 : *hour);
        return ClockReading{{hourOfDay, *minute}, usesNextWord};
    }
    // Without am or pm a minute is required, which keeps a bare "21" from being taken for an hour.
    if (parts.size() != 2 || *hour < 0 || *hour > 23) return std::nullopt;
    return ClockReading{{*hour, *minute}, usesNextWord};
}

// Later words overwrite earlier ones field by field: "monday friday" is Friday and "3pm 5pm" is
// 17:00.
std::optional<Typed> interpret(std::string_view text, Date now, const Calendar& calendar) {
    std::vector<std::string> words = wordsOf(text);
    if (words.empty()) return std::nullopt;
    const Date today = calendar.startOfDay(now);
    Typed typed;
    // Stays set for the rest of the phrase once "next" is read. It affects "week", "month" and
    // weekday names; "weekend" gives the same Saturday with or without it.
    bool next = false;
    takeDuration(words, now, today, calendar, typed);

    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        const std::optional<std::string_view> following =
            i + 1 < words.size() ? std::optional<std::string_view>(words[i + 1]) : std::nullopt;
        if (word == "next") {
            next = true;
        } else if (isFiller(word)) {
            // Carries no meaning of its own: "at 5pm", "by friday".
        } else if (word == "today") {
            typed.day = today;
        } else if (word == "tonight") {
            typed.day = today;
            // A time already read is kept, so "9pm tonight" is 21:00; in "tonight 9pm" the later
            // word replaces the 20:00.
            if (!typed.time) typed.time = ClockTime{20, 0};
        } else if (isTomorrow(word)) {
            typed.day = addingDays(1, today, calendar);
        } else if (word == "weekend") {
            typed.day = addingDays(daysUntil(kSnoozeTimePhrasesSaturday, today, calendar), today, calendar);
        } else if (word == "week" && next) {
            typed.day = addingDays(daysUntil(kSnoozeTimePhrasesMonday, today, calendar), today, calendar);
        } else if (word == "month" && next) {
            const auto month = calendar.dateInterval(Component::month, now);
            // The end of this month's interval is where the next month starts, so 31 December
            // leads to 1 January.
            typed.day = month ? std::optional<Date>(calendar.startOfDay(month->end)) : std::nullopt;
        } else if (const auto weekday = weekdayNumber(word)) {
            Date candidate = addingDays(daysUntil(*weekday, today, calendar), today, calendar);
            // "next friday" said early in the week means the one after the coming one.
            if (next) {
                const auto days = calendar.difference(Component::day, today, candidate);
                // A weekday at most three days off moves on a week. On Tuesday the 12th, Friday
                // the 15th is three days away and becomes the 22nd; on Monday the 11th it is four
                // days away and stays.
                if (days && *days <= 3) candidate = addingDays(7, candidate, calendar);
            }
            typed.day = candidate;
        } else if (const auto hour = partOfDayHour(word)) {
            typed.time = ClockTime{*hour, 0};
        } else if (const auto month = monthNumber(word); month && following && dayOfMonth(*following)) {
            // A date found in neither year unsets a day read earlier, so "april 31 5pm" keeps just
            // its time.
            typed.day = monthDay(*month, *dayOfMonth(*following), today, calendar);
            // Skips the word used up as the day; read again by itself, "21" would reject the
            // phrase.
            ++i;
        } else if (const auto day = dayOfMonth(word); day && following && monthNumber(*following)) {
            typed.day = monthDay(*monthNumber(*following), *day, today, calendar);
            ++i;
        } else if (const auto date = numericDate(word, today, calendar)) {
            typed.day = date;
        } else if (const auto clock = clockTime(word, following)) {
            typed.time = clock->time;
            // "am" or "pm" was read together with the hour and means nothing alone.
            if (clock->usesNextWord) ++i;
        } else {
            return std::nullopt;
        }
    }
    // Reached with nothing set by phrases such as "next" or "on the".
    if (!typed.day && !typed.time && !typed.offset) return std::nullopt;
    return typed;
}

std::optional<Date> parse(std::string_view text, Date now, const Calendar& calendar) {
    const auto typed = interpret(text, now, calendar);
    if (!typed) return std::nullopt;
    std::optional<Date> resolved;
    if (typed->day) {
        const ClockTime time = typed->time.value_or(ClockTime{morningHour, 0});
        // A named day is not moved when its time has passed: "today 9am" said at 10:00 is refused
        // below, whereas a lone "9am" moves to tomorrow.
        resolved = calendar.dateBySettingTime(time.hour, time.minute, 0, *typed->day);
    } else if (typed->time) {
        resolved = nextOccurrence(typed->time->hour, typed->time->minute, calendar.startOfDay(now), now, calendar);
    } else {
        resolved = typed->offset;
    }
    // An instant equal to `now` is refused too, so "tonight" said at exactly 20:00 gives nothing.
    if (!resolved || *resolved <= now) return std::nullopt;
    return resolved;
}

}  // namespace velmo::SnoozeTime
