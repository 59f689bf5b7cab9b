/*
 * Times one jump at a time: begin opens it with its signpost interval, markApplied flags it and
 * asks for an idle point, and idle closes it and stores its seconds under its kind. An idle point
 * that comes before markApplied leaves the jump open, so the order of these calls decides whether
 * a sample is kept. Reports are worked out from the stored samples each time they are asked for.
 */
#include "ui/debug/jump_timer.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/store/signposts.hpp"
#include "platform/process/process_times.hpp"

namespace velmo {
namespace {

constexpr std::string_view kJumpSignpost = "Jump";

std::string jumpMilliseconds(double seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", seconds * 1000.0);
    return text;
}

}  // namespace

JumpTimer::JumpTimer(Clock clock, Signposter& signposter) : clock_(std::move(clock)), signposter_(signposter) {}

JumpTimer& JumpTimer::shared() {
    static JumpTimer timer(
        monotonicSeconds,
        Signposts::signposter());
    return timer;
}

void JumpTimer::begin(Kind kind) {
    if (open_) signposter_.endInterval(kJumpSignpost, open_->interval);
    const double start = clock_();
    open_ = Open{kind, start, signposter_.beginInterval(kJumpSignpost, rawValue(kind))};
}

void JumpTimer::markApplied() {
    if (!open_) return;
    // Set before the request goes out, so a request that calls idle() at once still ends the jump.
    open_->applied = true;
    if (idleRequest_) idleRequest_();
}

void JumpTimer::idle() {
    if (!open_ || !open_->applied) return;
    signposter_.endInterval(kJumpSignpost, open_->interval);
    auto& kept = samples_[open_->kind];
    kept.push_back(clock_() - open_->start);
    // New samples go in at the back, so the front one is the oldest.
    if (kept.size() > kKeptSamples) kept.pop_front();
    open_.reset();
}

std::optional<JumpTimer::Kind> JumpTimer::openKind() const {
    if (!open_) return std::nullopt;
    return open_->kind;
}

std::optional<std::string> JumpTimer::reportLine(Kind kind) const {
    const auto found = samples_.find(kind);
    if (found == samples_.end() || found->second.empty()) return std::nullopt;
    std::vector<double> sorted(found->second.begin(), found->second.end());
    std::sort(sorted.begin(), sorted.end());
    const std::size_t count = sorted.size();
    // An even count takes the upper of the two middle samples: ten samples give index 5, the sixth
    // smallest.
    const double median = sorted[count / 2];
    // ⌊0.95 × n⌋ in integers, which a product in floating point can miss by one.
    const std::size_t p95Index = std::min(count - 1, count * 95 / 100);
    const double p95 = sorted[p95Index];
    return std::string(rawValue(kind)) + ": " + std::to_string(count) + (kind == Kind::action ? " actions" : " jumps") +
           ", median " + jumpMilliseconds(median) + " ms, p95 " + jumpMilliseconds(p95) + " ms, slowest " +
           jumpMilliseconds(sorted.back()) + " ms";
}

std::string JumpTimer::report() const {
    std::string text;
    for (const Kind kind : allCases<Kind>()) {
        const auto line = reportLine(kind);
        if (!line) continue;
        if (!text.empty()) text += '\n';
        text += *line;
    }
    return text;
}

}  // namespace velmo
