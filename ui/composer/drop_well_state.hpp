#pragma once
#include <asio/any_io_executor.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/async/clock.hpp"
#include "platform/async/task.hpp"
#include "platform/format/locale.hpp"
#include "ui/composer/drop_well_content.hpp"

namespace velmo {

// The model behind one drop well, used on the main thread only. The view calls `enter` when a
// drag comes in, `update` once its items are measured, `hide` when it leaves and `drop` with the
// measured items; it answers the drop with `accepts` and hands the files on only when `drop`
// returns them. `shakes` and `landings` only grow: each step is the view's cue to animate.
class DropWellState {
public:
    using Bytes = std::function<std::int64_t()>;
    using Announce = std::function<void(const std::string&)>;

    // How long a refused drop stays on screen.
    static constexpr std::chrono::milliseconds kRefusalShownFor{1600};

    // A view's interest in the observed fields; it ends when the observation is destroyed.
    class Observation {
    public:
        Observation() = default;
        Observation(Observation&&) noexcept = default;
        Observation& operator=(Observation&& other) noexcept;
        Observation(const Observation&) = delete;
        Observation& operator=(const Observation&) = delete;
        ~Observation();

    private:
        friend class DropWellState;
        using Observers = std::map<std::uint64_t, std::function<void()>>;
        Observation(std::weak_ptr<Observers> observers, std::uint64_t id) : observers_(std::move(observers)), id_(id) {}
        std::weak_ptr<Observers> observers_;
        std::uint64_t id_ = 0;
    };

    // Hidden, empty and with no limit. The hide after a refused drop sleeps with `sleep` and
    // runs on `mainExecutor`; texts are written in `locale`.
    DropWellState(DropPurpose purpose, asio::any_io_executor mainExecutor, Sleep sleep,
                  Locale locale = Locale::current());
    DropWellState(const DropWellState&) = delete;
    DropWellState& operator=(const DropWellState&) = delete;
    // A pending hide is cancelled and never touches the well.
    ~DropWellState();

    [[nodiscard]] DropPurpose purpose() const noexcept { return purpose_; }
    // Observed: `changed` runs after an operation that really changed any of them.
    [[nodiscard]] bool isShown() const noexcept { return isShown_; }
    [[nodiscard]] const DropWellContent& content() const noexcept { return content_; }
    [[nodiscard]] std::int64_t shakes() const noexcept { return shakes_; }
    [[nodiscard]] std::int64_t landings() const noexcept { return landings_; }
    [[nodiscard]] Observation observe(std::function<void()> changed);

    // Whether a drop now would be taken: the content refuses nothing.
    [[nodiscard]] bool accepts() const noexcept { return !content_.refusal; }
    [[nodiscard]] const std::vector<DropCandidate>& files() const noexcept { return files_; }
    [[nodiscard]] std::int64_t count() const noexcept { return count_; }

    // A drag carrying `count` items has entered.
    void enter(std::int64_t count);
    // The drag's items are measured; ignored while the well is hidden.
    void update(std::vector<DropCandidate> files);
    // The drag has left. The count and the content stay, for the well's fade-out.
    void hide();
    // The items were dropped: the files when the drop is accepted, nothing when it is refused.
    std::optional<std::vector<DropCandidate>> drop(std::vector<DropCandidate> files);

    // Set by the owner at any time: the bytes already attached to the mail the drop would join,
    // the most a mail may carry (0 or less: no limit), and the voice of assistive technology.
    Bytes attachedBytes = [] { return std::int64_t{0}; };
    Bytes limitBytes = [] { return std::int64_t{0}; };
    std::optional<Announce> announce{};

private:
    void refresh(bool announcing);
    void setShown(bool shown);
    void cancelHide();
    void scheduleHide();
    void hideAfterRefusal(std::uint64_t generation);
    // Tells the observers once per operation, and only when something they read changed.
    void notifyIfChanged();

    DropPurpose purpose_;
    asio::any_io_executor executor_;
    Sleep sleep_;
    Locale locale_;

    bool isShown_ = false;
    DropWellContent content_{};
    std::int64_t shakes_ = 0;
    std::int64_t landings_ = 0;
    std::vector<DropCandidate> files_{};
    std::int64_t count_ = 0;
    std::optional<Task> hideTask_{};
    // Names the one hide that may still act, so a hide whose wake-up was already queued when it
    // was cancelled does nothing.
    std::uint64_t hideGeneration_ = 0;

    bool changed_ = false;
    std::shared_ptr<Observation::Observers> observers_ = std::make_shared<Observation::Observers>();
    std::uint64_t nextObserver_ = 1;
    // The pending hide holds only this weakly, so a well that is gone is never touched.
    std::shared_ptr<DropWellState*> self_ = std::make_shared<DropWellState*>(this);
};

}  // namespace velmo
