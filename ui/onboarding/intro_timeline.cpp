/*
 * Computes each frame of the intro film from the time alone, with no state carried from one frame
 * to the next. IntroTimeline::frame holds the time inside the film and hands it to the full or the
 * reduced film's builder. Each movement is a curve of (time - start) / length, and the formulas
 * count on the curves resting at 0 before that range and at 1 after it. The cue times given to the
 * sound come from the constants that also drive the pictures.
 */
#include "ui/onboarding/intro_timeline.hpp"

#include <algorithm>
#include <cmath>

#include "ui/onboarding/detail/intro_curves.hpp"

namespace velmo {
namespace {

using detail::introEase;
using detail::introInOutCubic;
using detail::introOutExpo;
using detail::introSpring;

constexpr double kTimelineFullHandOver = 10.8;
constexpr double kTimelineReducedHandOver = 3.45;
constexpr double kTimelineReducedImpact = 0.4;
// Where the envelope's spring starts: the backdrop has darkened by then.
constexpr double kTimelineEnvelopeStart = 0.5;
// One time per letter of the frame, by index; introOpening reads an entry for each of them.
constexpr std::array<double, 5> kTimelineLetterTimes{2.725, 2.775, 2.825, 2.875, 2.925};
constexpr std::array<double, 6> kTimelineKeyTimes{5.5, 5.8, 6.1, 7.7, 9.45, 10.25};
// The mark's offset from the centre of the lockup, where the stamp comes to rest.
constexpr double kTimelineMarkOffset = -105.57644810312837;

// The 1.2 s are the card's 0.6 s delay after the hand-over plus the 0.6 s it takes to grow: the
// film ends at 12 s.
double fullDuration() noexcept { return kTimelineFullHandOver + 1.2; }
double reducedDuration() noexcept { return kTimelineReducedHandOver + 0.4; }

// The envelope flies in and lands, the stamp lifts off and becomes the mark, the letters are
// typed beside it, a light sweeps over the lockup and the lockup leaves: 0.5 s to 4.8 s.
void introOpening(IntroFrame& frame, double t, double stageHeight) {
    // The spring's progress drives both the flight and the size: at 0 the envelope is three times
    // as large and a full `start` below its place, at 1 it rests at its own size. A stage 560 high
    // gives a start of 280 + 252 = 532.
    const double g = introSpring(t - kTimelineEnvelopeStart);
    const double start = stageHeight / 2 + 228 + 24;  // below the bottom edge
    const double sink = 90 * introInOutCubic(2 * (t - 1.95));
    const double grown = 3 - 2 * g;
    frame.envelope = {.x = 0,
                      .y = (1 - g) * start + sink,
                      .scale = grown,
                      .opacity = 1 - introEase((t - 1.95) / 0.4),
                      .rotation = 0,
                      .blur = 0};
    frame.exposure = 1 - introEase((t - 0.85) / 0.6);
    frame.glow = 1 - introEase((t - 0.95) / 0.8);

    // With the envelope at rest, the stamp's height goes from -10 to -54 as `lift` runs to 1, and
    // then to 0 as `toMark` does. Its scale shrinks meanwhile from 1 / 0.9 to 1.
    const double lift = introOutExpo((t - 1.75) / 0.6);
    const double toMark = introInOutCubic(2 * (t - 2.6));
    // The stamp rides on the envelope while it settles, but does not sink with it.
    frame.stamp = {.x = kTimelineMarkOffset * toMark,
                   .y = ((1 - toMark) * (-54 * lift) + (1 - lift) * (-10)) * grown + (1 - g) * start,
                   .scale = (1 / 0.9 + (1 - 1 / 0.9) * toMark) * grown,
                   .opacity = 1,
                   .rotation = 0,
                   .blur = 0};
    // Gone at 2.6 s, just when the slide to the mark's place begins.
    frame.stampCard = 1 - introEase((t - 2.25) / 0.35);

    for (std::size_t k = 0; k < frame.letters.size(); ++k) {
        const double since = t - kTimelineLetterTimes[k];
        // The rise and the blur take 0.32 s, while the opacity is full after 70 % of that, so a
        // letter is solid before it comes to rest.
        const double r = introOutExpo(since / 0.32);
        frame.letters[k] = {.x = 0,
                            .y = 6 * (1 - r),
                            .scale = 1,
                            .opacity = introEase(since / (0.32 * 0.7)),
                            .rotation = 0,
                            .blur = 4 * (1 - r)};
    }
    const double sweep = (t - 3.1) / 0.65;
    if (sweep > 0 && sweep < 1) frame.sweep = sweep;

    // The lockup leaves from 4.2 s. This has to follow the code above, since it scales down the
    // letters' opacities and replaces the stamp's placement set there.
    const double b = t - 4.2;
    if (b > 0) {
        // The last letter goes first, each earlier one 0.03 s later.
        for (std::size_t i = 0; i < frame.letters.size(); ++i) {
            frame.letters[i].opacity *= 1 - introEase((b - 0.03 * static_cast<double>(4 - i)) / 0.22);
        }
        // At v = 0 the new placement equals the mark at rest (same offset, height 0, scale 1), so
        // the stamp does not jump when this takes over. The move ends at 4.8 s, when fullFrame
        // stops asking for the opening.
        const double v = introInOutCubic(b / 0.6);
        frame.stamp = {.x = kTimelineMarkOffset * (1 - v),
                       .y = -34 * v,
                       .scale = 1 - 0.55 * v,
                       .opacity = 1 - introEase((b - 0.2) / 0.3),
                       .rotation = 0,
                       .blur = 2 * v};
    }
}

// A new caption every 2 s from 4.8 s, the third staying; each rises 6 points while it fades in.
void introCaptions(IntroFrame& frame, double t, double miniatureFade) {
    const double a = t - 4.8;
    if (a < 0) return;
    // At 7 s, a is 2.2 and k is 1, and the caption is 0.2 s into its 0.3 s fade. The limit of 2
    // keeps the third caption from 8.8 s on.
    const int k = std::min(static_cast<int>(std::floor(a / 2)), 2);
    const double s = (a - 2 * k) / 0.3;
    frame.caption = k;
    frame.captionPlacement = {.x = 0,
                              .y = 6 * (1 - introOutExpo(s)),
                              .scale = 1,
                              .opacity = (1 - miniatureFade) * introEase(s),
                              .rotation = 0,
                              .blur = 0};
}

IntroFrame fullFrame(double t, double stageHeight) {
    IntroFrame frame;
    // Seconds since the hand-over; negative for most of the film, which leaves the curves below at
    // their start.
    const double u = t - kTimelineFullHandOver;
    frame.veil = introOutExpo(2 * t);
    frame.blur = 18 * frame.veil;
    frame.brighten = introInOutCubic((u - 0.1) / 0.8);
    if (t >= 0.5 && t < 4.8) introOpening(frame, t, stageHeight);
    if (t >= 4.2) {
        const double e = introEase(u / 0.3);
        // The miniature's clock reads 0 at 4.8 s. It is already drawn from 4.2 s, at negative
        // times, so it overlaps the leaving lockup.
        frame.miniatures.push_back(IntroMiniature::at(t - 4.8));
        frame.miniatureOpacities.push_back(1 - e);
        frame.miniatureScale = 1 - 0.02 * e;
        introCaptions(frame, t, e);
    }
    const double c = introOutExpo((u - 0.6) / 0.6);
    frame.card = {.x = 0,
                  .y = 0,
                  .scale = 0.96 + (1 - 0.96) * c,
                  .opacity = introEase((u - 0.6) / 0.36),
                  .rotation = 0,
                  .blur = 6 * (1 - c)};
    return frame;
}

// The reduced film's three still pictures: rows settled, space 1 chosen, a row archived with
// its undo notice.
const std::array<IntroMiniature, 3>& reducedPictures() {
    // Built on first use and then shared, as these pictures do not depend on the time.
    static const std::array<IntroMiniature, 3> pictures{IntroMiniature::at(1.95), IntroMiniature::at(3.95),
                                                        IntroMiniature::at(5.95)};
    return pictures;
}

IntroFrame reducedFrame(double t) {
    IntroFrame frame;
    const double u = t - kTimelineReducedHandOver;
    frame.veil = introEase(t / 0.4);
    frame.blur = 18 * frame.veil;
    frame.brighten = introEase(u / 0.3);

    // The lockup fades in from 0.4 to 0.7 s and out from 0.9 to 1.2 s, while the first picture
    // fades in.
    const double in = introEase((t - 0.4) / 0.3);
    const double out = introEase((t - 1.2 + 0.3) / 0.3);
    const IntroPlacement lockup{.x = 0, .y = 0, .scale = 1, .opacity = (1 - out) * in, .rotation = 0, .blur = 0};
    frame.letters.fill(lockup);
    frame.stamp = lockup;
    frame.stamp.x = kTimelineMarkOffset;

    const auto& pictures = reducedPictures();
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        // The starts are 0.9, 1.65 and 2.4 s. Each picture begins to fade out when the next one
        // starts, and the last at the hand-over, so two overlap for 0.3 s.
        const double start = 0.75 * static_cast<double>(i) + 1.2 - 0.3;
        const double end = i + 1 < pictures.size() ? start + 0.75 : kTimelineReducedHandOver;
        const double opacity = introEase((t - start) / 0.3) * (1 - introEase((t - end) / 0.3));
        // Skipping invisible pictures here keeps the two lists the same length, with an opacity
        // for each miniature.
        if (!(opacity > 0)) continue;
        frame.miniatures.push_back(pictures[i]);
        frame.miniatureOpacities.push_back(opacity);
        // During a cross-fade the caption changes halfway: at 1.75 s the first picture still holds
        // it, from 1.8 s the second does.
        if (!frame.caption || t >= start + 0.15) {
            frame.caption = static_cast<int>(i);
            frame.captionPlacement = {.x = 0, .y = 0, .scale = 1, .opacity = opacity, .rotation = 0, .blur = 0};
        }
    }
    // Fades in from 0.1 to 0.4 s after the hand-over, ending exactly with the reduced film.
    frame.card = {.x = 0, .y = 0, .scale = 1, .opacity = introEase((u - (0.4 - 0.3)) / 0.3), .rotation = 0, .blur = 0};
    return frame;
}

}  // namespace

double IntroTimeline::impact() const noexcept {
    if (variant == Variant::reduced) return kTimelineReducedImpact;
    // Counted from the same start as the spring in introOpening, so the sound's impact stays on
    // the picture's landing.
    return kTimelineEnvelopeStart + SpringCurve::gentle.arrival();
}

double IntroTimeline::handOver() const noexcept {
    return variant == Variant::full ? kTimelineFullHandOver : kTimelineReducedHandOver;
}

double IntroTimeline::duration() const noexcept { return variant == Variant::full ? fullDuration() : reducedDuration(); }

// The span points into a constant of static lifetime, so it may outlive the timeline.
std::span<const double> IntroTimeline::letterTimes() const noexcept {
    if (variant == Variant::reduced) return {};
    return kTimelineLetterTimes;
}

std::span<const double> IntroTimeline::keyTimes() const noexcept {
    if (variant == Variant::reduced) return {};
    return kTimelineKeyTimes;
}

IntroFrame IntroTimeline::frame(double time) const {
    const double end = duration();
    // A time that is not a number counts as the start.
    const double t = std::min(time > 0 ? time : 0.0, end);
    IntroFrame made = variant == Variant::full ? fullFrame(t, stage.height) : reducedFrame(t);
    // Compares the time as given, so NaN shows the first frame and is not finished.
    made.isFinished = time >= end;
    return made;
}

}  // namespace velmo
