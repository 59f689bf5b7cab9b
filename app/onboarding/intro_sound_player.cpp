#include "app/onboarding/intro_sound_player.hpp"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <asio/post.hpp>

#include <chrono>
#include <string>
#include <utility>

#include "ui/onboarding/intro_sound.hpp"
#include "ui/feedback/system_sound_player.hpp"

namespace velmo {
namespace {

using Seconds = std::chrono::duration<double>;

std::chrono::steady_clock::duration ticks(double seconds) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(Seconds(seconds));
}

// Writes the file readable by the user alone, whole or not at all.
bool writePrivately(const std::filesystem::path& path, const std::string& bytes) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    const std::filesystem::path partial = path.string() + ".partial";
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    const bool whole = written == bytes.size() && ::close(fd) == 0;
    if (!whole) {
        if (written != bytes.size()) ::close(fd);
        std::filesystem::remove(partial, error);
        return false;
    }
    std::filesystem::rename(partial, path, error);
    return !error;
}

}  // namespace

IntroSoundPlayer::IntroSoundPlayer(std::filesystem::path directory, std::shared_ptr<SoundService> service,
                                   asio::any_io_executor main, asio::any_io_executor blocking)
    : directory_(std::move(directory)),
      service_(std::move(service)),
      main_(main),
      blocking_(std::move(blocking)),
      startTimer_(main),
      fadeTimer_(main) {}

IntroSoundPlayer::~IntroSoundPlayer() {
    if (sound_ && running_) service_->stop(*sound_);
}

void IntroSoundPlayer::load(const IntroSoundCues& cues, std::function<void(bool)> loaded) {
    const std::uint64_t load = ++loads_;
    const std::weak_ptr<IntroSoundPlayer> weak = weak_from_this();
    asio::post(blocking_, [weak, cues, load, loaded = std::move(loaded), path = directory_ / fileName, main = main_] {
        bool written = false;
        try {
            written = writePrivately(path, IntroSound::render(cues, IntroSound::Layers::all, sampleRate).wavData());
        } catch (const std::exception& error) {
            g_warning("The intro sound could not be rendered: %s", error.what());
        }
        if (!written) g_warning("The intro sound could not be written to %s", path.c_str());
        asio::post(main, [weak, written, load, loaded, path] {
            const std::shared_ptr<IntroSoundPlayer> self = weak.lock();
            if (!self) return;
            // A later load replaces this one's sound; its own answer will come.
            if (load != self->loads_) return;
            if (written) {
                if (const std::optional<std::uint32_t> sound = self->service_->makeSound(path)) {
                    if (self->sound_ && self->running_) self->service_->stop(*self->sound_);
                    self->running_ = false;
                    self->sound_ = sound;
                }
            }
            if (loaded) loaded(self->sound_.has_value());
        });
    });
}

std::optional<double> IntroSoundPlayer::start(bool muted) {
    if (!sound_ || !service_->canPlay(*sound_)) return std::nullopt;
    cancelFade();
    const std::uint64_t generation = generation_;
    service_->setVolume(*sound_, muted ? 0 : playingVolume);
    service_->stop(*sound_);
    running_ = true;
    const std::weak_ptr<IntroSoundPlayer> weak = weak_from_this();
    startTimer_.expires_after(ticks(scheduleDelay));
    startTimer_.async_wait([weak, generation, sound = *sound_](const std::error_code& error) {
        const std::shared_ptr<IntroSoundPlayer> self = weak.lock();
        if (error || !self || self->generation_ != generation || !self->running_ || self->sound_ != sound) return;
        const auto played = std::chrono::steady_clock::now();
        self->service_->whenStarted(sound, [weak, played] {
            if (const auto player = weak.lock()) player->latency_ = Seconds(std::chrono::steady_clock::now() - played).count();
        });
        self->service_->play(sound);
    });
    // The last start's measured delay stands in for the output's latency, unknown before.
    return scheduleDelay + latency_.value_or(0);
}

void IntroSoundPlayer::fade(double target, bool stopping) {
    cancelFade();
    if (!sound_) return;
    fading_ = true;
    fadeStepAt(1, service_->volume(*sound_), target, stopping, generation_);
}

double IntroSoundPlayer::volume() const { return sound_ ? service_->volume(*sound_) : 0; }

void IntroSoundPlayer::cancelFade() {
    ++generation_;
    fading_ = false;
    fadeTimer_.cancel();
}

void IntroSoundPlayer::fadeStepAt(int step, double from, double target, bool stopping, std::uint64_t generation) {
    const std::weak_ptr<IntroSoundPlayer> weak = weak_from_this();
    fadeTimer_.expires_after(ticks(fadeStep));
    fadeTimer_.async_wait([weak, step, from, target, stopping, generation](const std::error_code& error) {
        const std::shared_ptr<IntroSoundPlayer> self = weak.lock();
        // Cancelled: the volume stays where this fade left it.
        if (error || !self || self->generation_ != generation || !self->sound_) return;
        const double share = 1 - (1 - static_cast<double>(step) / fadeSteps) * (1 - static_cast<double>(step) / fadeSteps);
        self->service_->setVolume(*self->sound_, from + (target - from) * share);
        if (step < fadeSteps) {
            self->fadeStepAt(step + 1, from, target, stopping, generation);
            return;
        }
        self->fading_ = false;
        if (stopping) {
            self->service_->stop(*self->sound_);
            self->running_ = false;
        }
    });
}

}  // namespace velmo
