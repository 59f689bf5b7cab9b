/*
 * Clamps a report's counts, words them, and hashes the same two fields that equality compares, so
 * equal reports hash alike.
 */
#include "ui/reading/tracking_report.hpp"

#include <algorithm>

#include "platform/hash/hash_fields.hpp"

namespace velmo {

namespace {

// "1 tracking pixel", "2 tracking pixels"; nothing for none.
void appendCount(std::string& text, int count, std::string_view singular, std::string_view plural) {
    if (count <= 0) return;
    // The separator depends on earlier text, so links alone start without a comma.
    if (!text.empty()) text += ", ";
    // The singular already contains its "1"; the plural begins with a space because the number
    // goes before it.
    if (count == 1) {
        text += singular;
        return;
    }
    text += std::to_string(count);
    text += plural;
}

}  // namespace

TrackingReport::TrackingReport(int pixels, int links) noexcept
    : pixels(std::max(pixels, 0)), links(std::max(links, 0)) {}

std::string TrackingReport::summary() const {
    std::string text;
    appendCount(text, pixels, "1 tracking pixel", " tracking pixels");
    appendCount(text, links, "1 tracked link", " tracked links");
    return text;
}

// An empty report yields the prefix alone.
std::string TrackingReport::accessibilityLabel() const { return "Tracking blocked: " + summary(); }

}  // namespace velmo

std::size_t std::hash<velmo::TrackingReport>::operator()(const velmo::TrackingReport& report) const noexcept {
    return velmo::hashFields(report.pixels, report.links);
}
