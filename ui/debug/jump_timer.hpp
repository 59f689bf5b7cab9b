#pragma once
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/enums/raw_value.hpp"
#include "platform/log/signposter.hpp"

namespace velmo {

// How long the window takes to show the result of a keyboard jump: from the key handler that
// starts it until the first idle point after the interface applied the change (after the next
// paint). Each jump is also a "Jump" signpost interval. Always on; main thread only.
class JumpTimer {
public:
    enum class Kind {
        selection,
        stack,
        space,
        paletteOpen,
        paletteQuery,
        paletteMove,
        paletteSwitch,
        action,
        searchOpen,
        searchQuery,
        searchClose,
        // The new-mail key until the composer's field has the keyboard, and a key typed into the
        // composer's body until the body shows it.
        composerOpen,
        composerKey,
    };

    // Samples kept per kind: the latest ones, so a long session does not grow without end.
    static constexpr std::size_t kKeptSamples = 10'000;

    // Seconds on a monotonic clock.
    using Clock = std::function<double()>;

    JumpTimer(Clock clock, Signposter& signposter);
    JumpTimer(const JumpTimer&) = delete;
    JumpTimer& operator=(const JumpTimer&) = delete;

    // The process's timer: the steady clock and the shared "Budgets" signposter.
    [[nodiscard]] static JumpTimer& shared();

    // Starts a jump; a jump still open is closed without a sample (the new one replaced it).
    void begin(Kind kind);
    // The interface applied the open jump's change; nothing when no jump is open.
    void markApplied();
    // The idle point after a paint: ends an applied jump and keeps its duration.
    void idle();
    // The kind of the jump being timed; none between jumps.
    [[nodiscard]] std::optional<Kind> openKind() const;

    // How the application reaches its next idle point: called once a change was applied, it
    // arranges for idle() after the next paint. Unset, idle() must be called by the owner.
    void setIdleRequest(std::function<void()> request) { idleRequest_ = std::move(request); }

    // One line per kind with samples, in the kinds' order, joined with line feeds; empty when none.
    [[nodiscard]] std::string report() const;
    [[nodiscard]] std::optional<std::string> reportLine(Kind kind) const;

private:
    struct Open {
        Kind kind;
        double start;
        SignpostIntervalState interval;
        bool applied = false;
    };

    Clock clock_;
    Signposter& signposter_;
    std::optional<Open> open_;
    std::map<Kind, std::deque<double>> samples_;
    std::function<void()> idleRequest_;
};

template <>
struct RawNames<JumpTimer::Kind> {
    static constexpr std::pair<JumpTimer::Kind, std::string_view> table[] = {
        {JumpTimer::Kind::selection, "JumpSelection"},
        {JumpTimer::Kind::stack, "JumpStack"},
        {JumpTimer::Kind::space, "JumpSpace"},
        {JumpTimer::Kind::paletteOpen, "PaletteOpen"},
        {JumpTimer::Kind::paletteQuery, "PaletteQuery"},
        {JumpTimer::Kind::paletteMove, "PaletteMove"},
        {JumpTimer::Kind::paletteSwitch, "PaletteSwitch"},
        {JumpTimer::Kind::action, "ActionVisible"},
        {JumpTimer::Kind::searchOpen, "SearchOpen"},
        {JumpTimer::Kind::searchQuery, "SearchQuery"},
        {JumpTimer::Kind::searchClose, "SearchClose"},
        {JumpTimer::Kind::composerOpen, "ComposerOpen"},
        {JumpTimer::Kind::composerKey, "ComposerKey"},
    };
};

}  // namespace velmo
