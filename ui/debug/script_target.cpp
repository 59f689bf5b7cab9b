/*
 * Turns the text arguments of script steps into numbers, points and drag paths. Each level cuts
 * its argument with `targetPieces`, hands the pieces to the level below and drops those that yield
 * nothing, so the counts are checked on what is left.
 */
#include "ui/debug/script_target.hpp"

#include <charconv>
#include <cmath>

namespace velmo {
namespace {

// The non-empty pieces of the text between the separators.
std::vector<std::string_view> targetPieces(std::string_view text, char separator) {
    std::vector<std::string_view> found;
    while (!text.empty()) {
        const std::size_t at = text.find(separator);
        // Without a further separator `at` is npos, and `substr` then takes the whole rest.
        const std::string_view piece = text.substr(0, at);
        if (!piece.empty()) found.push_back(piece);
        if (at == std::string_view::npos) break;
        // A trailing separator leaves the text empty here, which ends the loop: "10," gives just
        // "10".
        text.remove_prefix(at + 1);
    }
    return found;
}

}  // namespace

std::optional<double> scriptDecimal(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // `from_chars` stops quietly at the first foreign character ("10a" reads 10) and accepts "inf"
    // and "nan", so the end and finiteness are checked too.
    if (error != std::errc{} || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::vector<double> scriptNumbers(std::string_view argument, char separator) {
    std::vector<double> numbers;
    for (const std::string_view piece : targetPieces(argument, separator)) {
        if (const auto number = scriptDecimal(piece)) numbers.push_back(*number);
    }
    return numbers;
}

std::optional<Point> scriptTargetPoint(std::string_view argument) {
    const std::vector<double> numbers = scriptNumbers(argument, ',');
    if (numbers.size() != 2) return std::nullopt;
    return Point{numbers[0], numbers[1]};
}

std::optional<std::vector<Point>> scriptDragPath(std::string_view argument) {
    std::vector<Point> ends;
    for (const std::string_view piece : targetPieces(argument, '>')) {
        if (const auto point = scriptTargetPoint(piece)) ends.push_back(*point);
    }
    if (ends.size() != 2) return std::nullopt;
    std::vector<Point> path{ends[0]};
    for (int step = 1; step <= kScriptDragMoves; ++step) {
        // From x 10 to 130, step 3 has share 0.25 and x 40; step 12 has share 1.
        const double share = static_cast<double>(step) / kScriptDragMoves;
        path.push_back({ends[0].x + (ends[1].x - ends[0].x) * share, ends[0].y + (ends[1].y - ends[0].y) * share});
    }
    return path;
}

}  // namespace velmo
