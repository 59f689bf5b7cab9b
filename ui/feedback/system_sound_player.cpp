/*
 * Turns feedback moments into sounds through a service that hands out numeric handles. A
 * preparation writes the files on the blocking executor, returns to the main one, passes the
 * optional settle hook and then makes one sound from the queue per turn. Plays look up the handles
 * gathered so far and step through them, and a play that finds none asks for a preparation
 * instead. The recording service stands beside it as an in-memory double whose state is guarded by
 * one mutex.
 */
#include "ui/feedback/system_sound_player.hpp"

#include <algorithm>
#include <asio/post.hpp>
#include <utility>

#include "ui/feedback/feedback_sound.hpp"

namespace velmo {

std::optional<std::uint32_t> RecordingSoundService::makeSound(const std::filesystem::path& file) {
    const std::lock_guard lock(mutex_);
    // Only the file name is compared, so a refusal holds whatever folder the file lies in.
    if (std::find(refused_.begin(), refused_.end(), file.filename().string()) != refused_.end()) return std::nullopt;
    made_.push_back(file);
    // The handle is the file's position counted from 1, so the file has to be in made_ before its
    // size is read: the first file gives 1.
    if (unplayableAll_) unplayable_.push_back(static_cast<std::uint32_t>(made_.size()));
    return static_cast<std::uint32_t>(made_.size());
}

void RecordingSoundService::play(std::uint32_t sound) {
    const std::lock_guard lock(mutex_);
    played_.push_back(sound);
    // playing_ holds a handle at most once however often it is played, while played_ keeps the
    // repeats.
    if (std::find(playing_.begin(), playing_.end(), sound) == playing_.end()) playing_.push_back(sound);
}

void RecordingSoundService::setVolume(std::uint32_t sound, double volume) {
    const std::lock_guard lock(mutex_);
    volume_[sound] = volume;
    volumes_.push_back(volume);
}

double RecordingSoundService::volume(std::uint32_t sound) const {
    const std::lock_guard lock(mutex_);
    const auto found = volume_.find(sound);
    return found == volume_.end() ? 1 : found->second;
}

void RecordingSoundService::stop(std::uint32_t sound) {
    const std::lock_guard lock(mutex_);
    playing_.erase(std::remove(playing_.begin(), playing_.end(), sound), playing_.end());
}

bool RecordingSoundService::isPlaying(std::uint32_t sound) const {
    const std::lock_guard lock(mutex_);
    return std::find(playing_.begin(), playing_.end(), sound) != playing_.end();
}

bool RecordingSoundService::canPlay(std::uint32_t sound) const {
    const std::lock_guard lock(mutex_);
    return std::find(unplayable_.begin(), unplayable_.end(), sound) == unplayable_.end();
}

void RecordingSoundService::whenStarted(std::uint32_t, std::function<void()> started) {
    // Runs without taking mutex_, which is not recursive, so the callback may call back into the
    // service.
    if (started) started();
}

void RecordingSoundService::setUnplayable(bool unplayable) {
    const std::lock_guard lock(mutex_);
    unplayableAll_ = unplayable;
}

std::vector<double> RecordingSoundService::volumes() const {
    const std::lock_guard lock(mutex_);
    return volumes_;
}

void RecordingSoundService::refuse(const std::string& fileName) {
    const std::lock_guard lock(mutex_);
    refused_.push_back(fileName);
}

std::vector<std::filesystem::path> RecordingSoundService::made() const {
    const std::lock_guard lock(mutex_);
    return made_;
}

std::vector<std::filesystem::path> RecordingSoundService::played() const {
    const std::lock_guard lock(mutex_);
    std::vector<std::filesystem::path> files;
    // Handles count from 1, so handle 1 is made_[0]; at throws for a handle that was not made
    // here.
    for (const std::uint32_t sound : played_) files.push_back(made_.at(sound - 1));
    return files;
}

SystemSoundPlayer::SystemSoundPlayer(std::filesystem::path directory, std::shared_ptr<SoundService> service,
                                     asio::any_io_executor main, asio::any_io_executor blocking, Settle settle)
    : directory_(std::move(directory)),
      service_(std::move(service)),
      main_(std::move(main)),
      blocking_(std::move(blocking)),
      settle_(std::move(settle)) {}

void SystemSoundPlayer::prepare() {
    if (!sounds_.empty() || preparing_) return;
    preparing_ = true;
    // The worker gets its own copies of the directory and the executor and touches no member of
    // the player, which may be gone by the time the files are written.
    asio::post(blocking_, [weak = weak_from_this(), directory = directory_, main = main_] {
        auto files = prepareFeedbackSounds(directory);
        asio::post(main, [weak, files = std::move(files)] {
            const auto self = weak.lock();
            if (!self) return;
            auto registration = [weak, files] {
                // Locks again, since settle may keep the registration long after this handler
                // returned.
                if (const auto held = weak.lock()) held->registerSounds(files);
            };
            if (self->settle_) {
                self->settle_(std::move(registration));
            } else {
                registration();
            }
        });
    });
}

void SystemSoundPlayer::registerSounds(const std::map<FeedbackMoment, std::vector<std::filesystem::path>>& files) {
    for (const auto& [moment, paths] : files) {
        sounds_[moment];  // a moment whose every variant is refused still counts as prepared
        for (const auto& path : paths) pending_.emplace_back(moment, path);
    }
    registerNext();
}

void SystemSoundPlayer::registerNext() {
    // Reached one turn after the last sound was made, so preparing_ stays true until then.
    if (pending_.empty()) {
        preparing_ = false;
        return;
    }
    auto [moment, path] = std::move(pending_.front());
    pending_.pop_front();
    // A refused file takes no slot, so the rotation closes up around it.
    if (const auto sound = service_->makeSound(path)) sounds_[moment].push_back(*sound);
    // One sound a main-loop turn: the first may start a media pipeline to learn whether there is
    // a backend, which on a busy machine took tens of milliseconds, and the loop stays free
    // between the rest.
    asio::post(main_, [weak = weak_from_this()] {
        if (const auto self = weak.lock()) self->registerNext();
    });
}

void SystemSoundPlayer::play(FeedbackMoment moment) {
    const auto found = sounds_.find(moment);
    if (found == sounds_.end() || found->second.empty()) {
        // Does nothing if a preparation runs or sounds_ has any moment; a moment whose variants
        // were all refused therefore stays silent.
        prepare();
        return;
    }
    // Holds the index to play next: with three variants the plays use 0, 1, 2 and then 0 again.
    std::size_t& turn = turns_[moment];
    const std::size_t index = turn % found->second.size();
    turn = (index + 1) % found->second.size();
    service_->play(found->second[index]);
}

}  // namespace velmo
