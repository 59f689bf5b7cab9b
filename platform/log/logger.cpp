#include "platform/log/logger.hpp"

#include "platform/log/journal_log_sink.hpp"
#include "platform/log/log_line.hpp"
#include "platform/log/stderr_log_sink.hpp"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <vector>

namespace velmo {
namespace {

constexpr std::string_view kRedacted = "<private>";
constexpr std::string_view kMissing = "<missing>";
constexpr std::string_view kConversions = "diuxXfFeEgGcs@";
// Formats are written in code, but a runaway width or precision must not allocate without bound.
constexpr std::size_t kMaxWidth = 1024;
constexpr int kMaxPrecision = 64;

enum class Privacy { unspecified, publicValue, privateValue };

struct Placeholder {
    Privacy privacy = Privacy::unspecified;
    bool leftAlign = false;
    bool zeroPad = false;
    std::size_t width = 0;
    std::optional<int> precision;
    char conversion = 0;
};

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// The braces hold comma-separated annotations, e.g. "{public}" or "{private, mask.hash}".
// "sensitive" is the system log's stricter form of private.
Privacy privacyOf(std::string_view annotations) {
    Privacy privacy = Privacy::unspecified;
    while (true) {
        const auto comma = annotations.find(',');
        const auto token = trimmed(annotations.substr(0, comma));
        if (token == "private" || token == "sensitive") return Privacy::privateValue;
        if (token == "public") privacy = Privacy::publicValue;
        if (comma == std::string_view::npos) return privacy;
        annotations.remove_prefix(comma + 1);
    }
}

bool loggerIsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t readNumber(std::string_view format, std::size_t& position, std::size_t limit) {
    std::size_t number = 0;
    while (position < format.size() && loggerIsDigit(format[position])) {
        number = std::min(limit, number * 10 + static_cast<std::size_t>(format[position] - '0'));
        ++position;
    }
    return number;
}

// Reads the placeholder whose '%' is just before `position`, leaving `position` after it.
// Malformed placeholders (no conversion, unknown conversion, unclosed brace) give nullopt.
std::optional<Placeholder> readPlaceholder(std::string_view format, std::size_t& position) {
    Placeholder placeholder;
    if (position < format.size() && format[position] == '{') {
        const auto close = format.find('}', position);
        if (close == std::string_view::npos) {
            position = format.size();
            return std::nullopt;
        }
        placeholder.privacy = privacyOf(format.substr(position + 1, close - position - 1));
        position = close + 1;
    }
    for (; position < format.size(); ++position) {
        const char flag = format[position];
        if (flag == '-') placeholder.leftAlign = true;
        else if (flag == '0') placeholder.zeroPad = true;
        else if (flag != '+' && flag != ' ' && flag != '#') break;
    }
    placeholder.width = readNumber(format, position, kMaxWidth);
    if (position < format.size() && format[position] == '.') {
        ++position;
        placeholder.precision = static_cast<int>(readNumber(format, position, kMaxPrecision));
    }
    while (position < format.size() && std::string_view("hlqLjzt").find(format[position]) != std::string_view::npos) {
        ++position;
    }
    if (position >= format.size()) return std::nullopt;
    placeholder.conversion = format[position++];
    if (kConversions.find(placeholder.conversion) == std::string_view::npos) return std::nullopt;
    return placeholder;
}

bool isNumeric(LogValue::Kind kind) {
    return kind == LogValue::Kind::signedInteger || kind == LogValue::Kind::unsignedInteger ||
           kind == LogValue::Kind::floating;
}

bool isPrivate(const Placeholder& placeholder, const LogValue& value) {
    if (placeholder.privacy != Privacy::unspecified) return placeholder.privacy == Privacy::privateValue;
    return value.kind() == LogValue::Kind::text || placeholder.conversion == 's' || placeholder.conversion == '@';
}

template <class Number, class... Options>
std::string digits(Number number, Options... options) {
    // Large enough for any double in fixed notation at kMaxPrecision digits.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number, options...);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string();
}

void uppercase(std::string& text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

std::string renderFloating(double number, const Placeholder& placeholder) {
    const char conversion = placeholder.conversion;
    const int precision = placeholder.precision.value_or(6);
    std::string text;
    switch (std::tolower(static_cast<unsigned char>(conversion))) {
        case 'f': text = digits(number, std::chars_format::fixed, precision); break;
        case 'e': text = digits(number, std::chars_format::scientific, precision); break;
        case 'g': text = digits(number, std::chars_format::general, precision); break;
        default: return digits(number);  // a number under a non-floating placeholder: shortest exact form
    }
    if (conversion == 'F' || conversion == 'E' || conversion == 'G') uppercase(text);
    return text;
}

std::string renderInteger(std::uint64_t magnitude, bool negative, char conversion) {
    if (conversion != 'x' && conversion != 'X') return (negative ? "-" : "") + digits(magnitude);
    // Hexadecimal shows the two's-complement bits, as printf does, so a negative value has no sign.
    auto text = digits(negative ? std::uint64_t{0} - magnitude : magnitude, 16);
    if (conversion == 'X') uppercase(text);
    return text;
}

std::string renderValue(const LogValue& value, const Placeholder& placeholder) {
    switch (value.kind()) {
        case LogValue::Kind::text: return std::string(value.text());
        case LogValue::Kind::character: return std::string(1, value.character());
        case LogValue::Kind::boolean: return value.boolean() ? "true" : "false";
        case LogValue::Kind::signedInteger: {
            const auto number = value.signedInteger();
            // Negating through unsigned keeps INT64_MIN defined.
            const auto magnitude = number < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number);
            return renderInteger(magnitude, number < 0, placeholder.conversion);
        }
        case LogValue::Kind::unsignedInteger: return renderInteger(value.unsignedInteger(), false, placeholder.conversion);
        case LogValue::Kind::floating: return renderFloating(value.floating(), placeholder);
    }
    return {};
}

void appendPadded(std::string& out, const std::string& text, const Placeholder& placeholder, bool numeric) {
    if (placeholder.width <= text.size()) {
        out += text;
        return;
    }
    const auto padding = placeholder.width - text.size();
    if (placeholder.leftAlign) {
        out += text;
        out.append(padding, ' ');
    } else if (placeholder.zeroPad && numeric) {
        const bool signedText = !text.empty() && (text.front() == '-');
        if (signedText) out += '-';
        out.append(padding, '0');
        out.append(text, signedText ? 1 : 0);
    } else {
        out.append(padding, ' ');
        out += text;
    }
}

std::string renderMessage(std::string_view format, std::span<const LogValue> values, bool revealPrivate) {
    std::string out;
    out.reserve(format.size() + 16 * values.size());
    std::size_t nextValue = 0;
    std::size_t position = 0;
    while (position < format.size()) {
        const auto percent = format.find('%', position);
        out.append(format.substr(position, percent - position));
        if (percent == std::string_view::npos) break;
        if (percent + 1 < format.size() && format[percent + 1] == '%') {
            out += '%';
            position = percent + 2;
            continue;
        }
        position = percent + 1;
        const auto placeholder = readPlaceholder(format, position);
        if (!placeholder) {
            out.append(format.substr(percent, position - percent));
            continue;
        }
        if (nextValue >= values.size()) {
            out += kMissing;
            continue;
        }
        const LogValue& value = values[nextValue++];
        if (isPrivate(*placeholder, value) && !revealPrivate) {
            appendPadded(out, std::string(kRedacted), *placeholder, false);
        } else {
            appendPadded(out, renderValue(value, *placeholder), *placeholder, isNumeric(value.kind()));
        }
    }
    return out;
}

std::atomic<LogLevel>& minimumLevelSetting() {
    static std::atomic<LogLevel> level{LogLevel::info};
    return level;
}

std::atomic<bool>& revealsPrivateSetting() {
    static std::atomic<bool> reveal{[] {
        const char* value = std::getenv("VELMO_LOG_PRIVATE");
        return value != nullptr && std::string_view(value) == "1";
    }()};
    return reveal;
}

// The system log is process-wide by nature, and so is this list of where lines go.
struct LogOutputs {
    std::shared_mutex mutex;
    std::vector<std::unique_ptr<LogSink>> liveSinks;
    std::vector<LogSink*> sinks;
};

LogOutputs& logOutputs() {
    // Never destroyed: other threads and static destructors may still log while the process exits.
    static LogOutputs* const outputs = [] {
        auto* made = new LogOutputs;
        made->liveSinks.push_back(std::make_unique<StderrLogSink>());
        if (JournalLogSink::isAvailable()) made->liveSinks.push_back(std::make_unique<JournalLogSink>());
        for (const auto& sink : made->liveSinks) made->sinks.push_back(sink.get());
        return made;
    }();
    return *outputs;
}

}  // namespace

Logger::Logger(std::string subsystem, std::string category)
    : subsystem_(std::move(subsystem)), category_(std::move(category)) {}

void Logger::log(LogLevel level, std::string_view format, std::span<const LogValue> values) const {
    if (!isEnabled(level)) return;
    const LogLine line{std::chrono::system_clock::now(), level, subsystem_, category_,
                       renderMessage(format, values, revealsPrivate())};
    auto& outputs = logOutputs();
    // Sinks write under the shared lock so that removing one waits for writes in flight.
    std::shared_lock lock(outputs.mutex);
    for (LogSink* sink : outputs.sinks) sink->write(line);
}

void Logger::setMinimumLevel(LogLevel level) noexcept { minimumLevelSetting().store(level); }

LogLevel Logger::minimumLevel() noexcept { return minimumLevelSetting().load(); }

bool Logger::isEnabled(LogLevel level) noexcept { return level >= minimumLevel(); }

void Logger::setRevealsPrivate(bool reveal) noexcept { revealsPrivateSetting().store(reveal); }

bool Logger::revealsPrivate() noexcept { return revealsPrivateSetting().load(); }

ScopedLogSink::ScopedLogSink(LogSink& sink) : sink_(sink) {
    auto& outputs = logOutputs();
    std::unique_lock lock(outputs.mutex);
    outputs.sinks.push_back(&sink_);
}

ScopedLogSink::~ScopedLogSink() {
    auto& outputs = logOutputs();
    std::unique_lock lock(outputs.mutex);
    const auto found = std::find(outputs.sinks.begin(), outputs.sinks.end(), &sink_);
    if (found != outputs.sinks.end()) outputs.sinks.erase(found);
}

}  // namespace velmo
