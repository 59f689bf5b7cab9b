#pragma once
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <asio/any_io_executor.hpp>

#include "ui/feedback/feedback.hpp"

namespace velmo {

// The desktop's sound service as the feedback player needs it: make a sound from a wave file
// (marked as an interface sound, so it follows the desktop's setting for event sounds) and play it.
// Without an audio device sounds are silence, never an error.
class SoundService {
public:
    virtual ~SoundService() = default;
    // None when the file cannot be made into a sound.
    virtual std::optional<std::uint32_t> makeSound(const std::filesystem::path& file) = 0;
    virtual void play(std::uint32_t sound) = 0;

    // What a player that follows its sound needs besides. The volume (0 to 1) of a sound, also
    // while it plays; 1 until set.
    virtual void setVolume(std::uint32_t sound, double volume) = 0;
    [[nodiscard]] virtual double volume(std::uint32_t sound) const = 0;
    // Stops the sound where it is; its next play starts from the beginning.
    virtual void stop(std::uint32_t sound) = 0;
    [[nodiscard]] virtual bool isPlaying(std::uint32_t sound) const = 0;
    // False when the sound can never be heard here: no media backend, or a file it cannot read.
    [[nodiscard]] virtual bool canPlay(std::uint32_t sound) const = 0;
    // Calls `started` once, after the next play, when the sound reports its first timestamp: the
    // moment its first sample is on its way to the speakers.
    virtual void whenStarted(std::uint32_t sound, std::function<void()> started) = 0;
};

// Records what it is asked; files named in `refused` cannot be made into sounds. Thread-safe.
class RecordingSoundService final : public SoundService {
public:
    std::optional<std::uint32_t> makeSound(const std::filesystem::path& file) override;
    void play(std::uint32_t sound) override;
    void setVolume(std::uint32_t sound, double volume) override;
    [[nodiscard]] double volume(std::uint32_t sound) const override;
    void stop(std::uint32_t sound) override;
    [[nodiscard]] bool isPlaying(std::uint32_t sound) const override;
    [[nodiscard]] bool canPlay(std::uint32_t sound) const override;
    // Called at once, as this service has no speakers to wait for.
    void whenStarted(std::uint32_t sound, std::function<void()> started) override;

    void refuse(const std::string& fileName);
    // Sounds made from then on can never be heard, as without a media backend.
    void setUnplayable(bool unplayable);
    // Every volume set, in order.
    [[nodiscard]] std::vector<double> volumes() const;
    [[nodiscard]] std::vector<std::filesystem::path> made() const;
    // The files of the sounds played, in order.
    [[nodiscard]] std::vector<std::filesystem::path> played() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::filesystem::path> made_;
    std::vector<std::uint32_t> played_;
    std::vector<std::string> refused_;
    std::map<std::uint32_t, double> volume_;
    std::vector<double> volumes_;
    std::vector<std::uint32_t> playing_;
    std::vector<std::uint32_t> unplayable_;
    bool unplayableAll_ = false;
};

// Plays the synthesised feedback sounds: prepared once (the files written away from the main
// thread, then registered on it, one a main-loop turn), each moment rotating through the variants
// registered so far. A play before a moment has any starts the preparation and is lost. Main thread only; made shared, since the
// preparation holds it weakly.
class SystemSoundPlayer final : public FeedbackSoundPlaying, public std::enable_shared_from_this<SystemSoundPlayer> {
public:
    // Called on `main` with the registration once the files are written; it calls it when the
    // main loop may take the first sound's cost (the media backend's start, tens of milliseconds).
    using Settle = std::function<void(std::function<void()> registration)>;

    // `directory` should lie in the user's private runtime folder. The files are written on
    // `blocking`; registration and plays run on `main`, the registration at once unless `settle`
    // holds it back.
    SystemSoundPlayer(std::filesystem::path directory, std::shared_ptr<SoundService> service,
                      asio::any_io_executor main, asio::any_io_executor blocking, Settle settle = nullptr);

    void prepare() override;
    void play(FeedbackMoment moment) override;

    [[nodiscard]] bool isPreparing() const noexcept { return preparing_; }

private:
    void registerSounds(const std::map<FeedbackMoment, std::vector<std::filesystem::path>>& files);
    void registerNext();

    std::filesystem::path directory_;
    std::shared_ptr<SoundService> service_;
    asio::any_io_executor main_;
    asio::any_io_executor blocking_;
    Settle settle_;
    std::map<FeedbackMoment, std::vector<std::uint32_t>> sounds_;
    std::map<FeedbackMoment, std::size_t> turns_;
    // Files written and not yet made into sounds, in the order they are made.
    std::deque<std::pair<FeedbackMoment, std::filesystem::path>> pending_;
    bool preparing_ = false;
};

}  // namespace velmo
