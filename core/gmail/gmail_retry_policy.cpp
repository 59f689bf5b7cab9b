/*
 * Computes how long a Gmail request waits before its next attempt, and reads the wait Gmail itself
 * asked for. The static retryAfter tries the header first, then cuts a date token out of the error
 * message, parses it into seconds and nanoseconds since the epoch, and measures it against the
 * given now. Its result can be passed to delay, which weighs it against an exponential backoff
 * with jitter. Sums and products that overflow a Duration stick at its limit instead of wrapping.
 */
#include "core/gmail/gmail_retry_policy.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <type_traits>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "core/content/retry_after.hpp"
#include "platform/random/random_fraction.hpp"

namespace velmo {
namespace {

using std::chrono::seconds;
using Rep = Duration::rep;

// The trailing space is part of the marker, so the token begins right behind it. With a second
// space there the token is empty and no date is read.
constexpr std::string_view kMessageMarker = "Retry after ";
constexpr Rep kNanosecondsPerSecond = 1'000'000'000;

// parseRetryAfter keeps its waits within a system_clock duration, so they always fit ours.
static_assert(std::is_same_v<std::chrono::system_clock::duration, Duration>);

// Stands in for a result that overflowed; the caller passes the sign the true result would have
// had.
Duration gmailRetryPolicySaturated(bool positive) noexcept { return positive ? Duration::max() : Duration::min(); }

Duration saturatingAdd(Duration a, Duration b) noexcept {
    Rep sum = 0;
    // An addition can overflow only when both operands have the same sign, so the sign of b alone
    // picks the limit.
    if (__builtin_add_overflow(a.count(), b.count(), &sum)) return gmailRetryPolicySaturated(b.count() > 0);
    return Duration(sum);
}

Duration saturatingMultiply(Duration a, Rep factor) noexcept {
    Rep product = 0;
    // Equal signs give a positive product. Zero never gets here, since a product with it cannot
    // overflow.
    if (__builtin_mul_overflow(a.count(), factor, &product)) return gmailRetryPolicySaturated((a.count() > 0) == (factor > 0));
    return Duration(product);
}

// `fraction` is in [0, 1], but a count near the limit rounds up to 2^63 as a double.
Duration scaled(Duration duration, double fraction) noexcept {
    const double product = std::round(static_cast<double>(duration.count()) * fraction);
    // Converting a double outside the range of Rep to an integer is undefined behaviour, so both
    // limits are tested before the cast. Duration::max() with fraction 1 becomes exactly 2^63 and
    // is caught here.
    if (product >= 0x1p63) return Duration::max();
    if (product < -0x1p63) return Duration::min();
    return Duration(static_cast<Rep>(product));
}

// The token after the marker ends at the first character with the Unicode White_Space
// property, as Gmail's text may hold a no-break space as well as an ASCII one.
std::string_view tokenAt(std::string_view rest) noexcept {
    std::size_t end = 0;
    while (end < rest.size()) {
        // Four bytes hold the longest UTF-8 sequence. U8_NEXT moves length past at least one byte,
        // so the loop always ends; malformed bytes give a negative character and stay in the
        // token, where the date parser then rejects them.
        const std::string_view next = rest.substr(end, 4);
        std::int32_t length = 0;
        UChar32 character = 0;
        U8_NEXT(next.data(), length, static_cast<std::int32_t>(next.size()), character);
        if (character >= 0 && u_isUWhiteSpace(character)) break;
        end += static_cast<std::size_t>(length);
    }
    return rest.substr(0, end);
}

// A cursor over a text it does not own. A read that fails leaves the position where it was, so the
// caller can try another reading at the same place, as the zone does with Z, + and -.
class DateReader {
public:
    explicit DateReader(std::string_view text) noexcept : text_(text) {}

    std::optional<int> digits(std::size_t count) noexcept {
        // at_ never passes the size, so this subtraction cannot wrap below zero.
        if (text_.size() - at_ < count) return std::nullopt;
        int value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const char c = text_[at_ + i];
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        at_ += count;
        return value;
    }

    bool literal(char expected) noexcept {
        if (at_ == text_.size() || text_[at_] != expected) return false;
        ++at_;
        return true;
    }

    // One digit or more; nanoseconds, with digits past the ninth dropped.
    std::optional<Rep> fraction() noexcept {
        Rep value = 0;
        std::size_t count = 0;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
            if (count < 9) value = value * 10 + (text_[at_] - '0');
            ++count;
            ++at_;
        }
        if (count == 0) return std::nullopt;
        // Pads to nine digits: ".5" reads as 5 and becomes 500000000 ns.
        for (; count < 9; ++count) value *= 10;
        return value;
    }

    [[nodiscard]] bool atEnd() const noexcept { return at_ == text_.size(); }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

// nanoseconds runs from 0 to 999999999 and counts forward from secondsSinceEpoch, for dates before
// 1970 too.
struct MessageDate {
    Rep secondsSinceEpoch;
    Rep nanoseconds;
};

// ISO 8601 in its extended form with a compact zone: 2030-01-01T00:00:10.500Z or
// 2030-01-01T01:00:10+0100; the fraction is there or not as `withFraction` says.
std::optional<MessageDate> parseMessageDate(std::string_view token, bool withFraction) noexcept {
    DateReader reader(token);
    const auto year = reader.digits(4);
    if (!year || !reader.literal('-')) return std::nullopt;
    const auto month = reader.digits(2);
    if (!month || !reader.literal('-')) return std::nullopt;
    const auto day = reader.digits(2);
    if (!day || !reader.literal('T')) return std::nullopt;
    const auto hours = reader.digits(2);
    if (!hours || !reader.literal(':')) return std::nullopt;
    const auto minutes = reader.digits(2);
    if (!minutes || !reader.literal(':')) return std::nullopt;
    const auto secondsField = reader.digits(2);
    if (!secondsField) return std::nullopt;
    Rep nanoseconds = 0;
    if (withFraction) {
        if (!reader.literal('.')) return std::nullopt;
        const auto fraction = reader.fraction();
        if (!fraction) return std::nullopt;
        nanoseconds = *fraction;
    }
    int offsetMinutes = 0;
    if (!reader.literal('Z')) {
        const bool ahead = reader.literal('+');
        if (!ahead && !reader.literal('-')) return std::nullopt;
        const auto offsetHours = reader.digits(2);
        const auto offsetRest = offsetHours ? reader.digits(2) : std::nullopt;
        if (!offsetRest || *offsetHours > 23 || *offsetRest > 59) return std::nullopt;
        // Minutes ahead of UTC, subtracted below: 01:00:10+0100 gives 60 and so 00:00:10 UTC.
        offsetMinutes = (ahead ? 1 : -1) * (*offsetHours * 60 + *offsetRest);
    }
    // Text left over rejects the whole token, so "10Z." is no date. A leap second written as 60 is
    // rejected too.
    if (!reader.atEnd() || *hours > 23 || *minutes > 59 || *secondsField > 59) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                                           std::chrono::day(static_cast<unsigned>(*day))};
    // Catches month 0 or 13 and days such as February 30, which sys_days would otherwise turn into
    // some other date or an unspecified one.
    if (!date.ok()) return std::nullopt;
    const auto midnight = std::chrono::sys_days(date).time_since_epoch();
    const Rep secondsSinceEpoch = std::chrono::duration_cast<seconds>(midnight).count() + *hours * 3600 +
                                  *minutes * 60 + *secondsField - offsetMinutes * 60;
    return MessageDate{secondsSinceEpoch, nanoseconds};
}

// Counted in whole seconds first: a date centuries ahead does not fit a nanosecond count.
Duration gmailRetryPolicyWaitUntil(MessageDate date, WallTime now) noexcept {
    const auto nowSeconds = std::chrono::floor<seconds>(now);
    // floor rounds down even before 1970, so this stays from 0 up to just under one second.
    const Rep pastSecond = (now - nowSeconds).count();
    const Rep wholeSeconds = date.secondsSinceEpoch - nowSeconds.time_since_epoch().count();
    if (wholeSeconds < 0) return Duration::zero();
    // The limit is 9223372036 s, about 292 years. Equality saturates as well, because the added
    // nanoseconds could still overflow.
    if (wholeSeconds >= Duration::max().count() / kNanosecondsPerSecond) return Duration::max();
    // With now at 0.25 s and the date at 10.5 s this is 10 s + 500 ms - 250 ms = 10.25 s. Within
    // the same second it can turn negative, hence the clamp to 0.
    const Rep wait = wholeSeconds * kNanosecondsPerSecond + date.nanoseconds - pastSecond;
    return Duration(std::max<Rep>(wait, 0));
}

}  // namespace

Duration GmailRetryPolicy::delay(std::int64_t retry, std::optional<Duration> retryAfter) const {
    // jitter must hold a callable, as calling an empty std::function throws.
    double fraction = jitter();
    // NaN fails both tests and so becomes 0 as well.
    if (!(fraction > 0)) fraction = 0;
    if (fraction > 1) fraction = 1;
    const Duration randomPart = scaled(maxJitter, fraction);
    // The clamp keeps the shift valid for a negative retry and limits the factor to 65536.
    const Rep exponent = std::clamp<std::int64_t>(retry, 0, 16);
    const Duration backoff = saturatingMultiply(baseDelay, Rep{1} << exponent);
    const Duration computed = std::min(saturatingAdd(backoff, randomPart), maxDelay);
    if (!retryAfter) return computed;
    // maxDelay does not cap the server's wait. The same random part goes on both sides: 20 s
    // asked, with 0.5 s of jitter, gives 20.5 s against a first backoff of 1.5 s.
    return std::max(saturatingAdd(*retryAfter, randomPart), computed);
}

std::optional<Duration> GmailRetryPolicy::retryAfter(std::optional<std::string_view> header,
                                                     std::optional<std::string_view> message, WallTime now) noexcept {
    if (const auto fromHeader = parseRetryAfter(header, now)) return Duration(*fromHeader);
    if (!message) return std::nullopt;
    // The search is case-sensitive and stops at the first marker; a date behind a later one is not
    // tried.
    const auto marker = message->find(kMessageMarker);
    if (marker == std::string_view::npos) return std::nullopt;
    const std::string_view token = tokenAt(message->substr(marker + kMessageMarker.size()));
    // The first pass demands a dot after the seconds and the second has no place for one, so a
    // token can pass at most one of them.
    auto date = parseMessageDate(token, /*withFraction=*/true);
    if (!date) date = parseMessageDate(token, /*withFraction=*/false);
    if (!date) return std::nullopt;
    return gmailRetryPolicyWaitUntil(*date, now);
}

GmailRetryPolicy::Jitter GmailRetryPolicy::systemJitter() { return systemRandom(); }

}  // namespace velmo
