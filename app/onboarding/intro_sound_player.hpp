#pragma once
#include <asio/any_io_executor.hpp>
#include <asio/steady_timer.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "ui/onboarding/intro_sound_cues.hpp"

namespace velmo {

class SoundService;

// Plays the intro film's synthesised sound in step with the film: rendered when the film is about
// to start (away from the main thread) into a wave file in the private folder, then played as one
// stream with a short known delay that the host adds to the film's start, and faded in short
// steps when the user switches the sound or the film ends. Everything but the rendering runs on
// the main thread; made shared, as the rendering and the fades hold it weakly.
class IntroSoundPlayer final : public std::enable_shared_from_this<IntroSoundPlayer> {
public:
    static constexpr const char* fileName = "IntroSound.wav";
    static constexpr double sampleRate = 44100;
    static constexpr double playingVolume = 0.8;
    // How long after `start` the stream is told to play.
    static constexpr double scheduleDelay = 0.08;
    static constexpr int fadeSteps = 12;
    static constexpr double fadeStep = 0.015;  // seconds

    // `directory` should lie in the user's private folder. The sound is rendered and written on
    // `blocking`; everything else runs on `main`.
    IntroSoundPlayer(std::filesystem::path directory, std::shared_ptr<SoundService> service, asio::any_io_executor main,
                     asio::any_io_executor blocking);
    ~IntroSoundPlayer();
    IntroSoundPlayer(const IntroSoundPlayer&) = delete;
    IntroSoundPlayer& operator=(const IntroSoundPlayer&) = delete;

    // Renders the cues' sound and makes it the player's stream, replacing an earlier one; then
    // calls `loaded` on the main thread with whether there is a sound to play. A failed render or
    // file leaves the player as it was.
    void load(const IntroSoundCues& cues, std::function<void(bool)> loaded = {});

    // Plays the sound from its start, at volume 0 when `muted`, else `playingVolume`; answers the
    // lead after which the first sample is heard. None without a loaded sound or where it can never
    // be heard (no media backend): the film then runs silent, without a lead.
    [[nodiscard]] std::optional<double> start(bool muted);

    // Moves the volume to `target` over 12 steps of 15 ms, easing out, from where it is now; then,
    // when `stopping`, stops the stream. A new fade or start cancels the one running, which stops
    // where it is and does not stop the stream.
    void fade(double target, bool stopping);

    // Whether the stream runs (it was started and not stopped by a fade).
    [[nodiscard]] bool isRunning() const noexcept { return running_; }
    [[nodiscard]] bool isLoaded() const noexcept { return sound_.has_value(); }
    [[nodiscard]] bool isFading() const noexcept { return fading_; }
    [[nodiscard]] double volume() const;
    // The delay from the stream's play to its first timestamp at its last start; none before one.
    [[nodiscard]] std::optional<double> measuredLatency() const noexcept { return latency_; }

private:
    void fadeStepAt(int step, double from, double target, bool stopping, std::uint64_t generation);
    void cancelFade();

    std::filesystem::path directory_;
    std::shared_ptr<SoundService> service_;
    asio::any_io_executor main_;
    asio::any_io_executor blocking_;
    std::optional<std::uint32_t> sound_;
    asio::steady_timer startTimer_;
    asio::steady_timer fadeTimer_;
    std::uint64_t generation_ = 0;  // a start or fade begun; older steps are stale
    std::uint64_t loads_ = 0;       // the newest load; older renders are dropped
    bool running_ = false;
    bool fading_ = false;
    std::optional<double> latency_;
};

}  // namespace velmo
