#pragma once
#include <asio/awaitable.hpp>

#include <functional>
#include <optional>
#include <string_view>

#include "platform/async/clock.hpp"

namespace velmo {

// A simulated server-side (Gmail) search for practice searches. The mailbox behaves as if only
// its newest `localShare` were stored here; the older threads are found only once the simulated
// server has answered yes.
struct SyntheticSearchProvider {
    // Asks the simulated server: true when the server-side part succeeded, false when the server
    // could not be reached. May run on any thread; it fails in no other way.
    using Answer = std::function<asio::awaitable<bool>()>;

    double localShare = 1;  // share of the mailbox, newest first, stored here: 0 to 1
    bool asksOnItsOwn = false;  // asked as soon as a search starts, without the user's request
    Answer answer{};

    // `localShare` is clamped to 0...1; a value that is not a number counts as 0.
    SyntheticSearchProvider(double localShare, bool asksOnItsOwn, Answer answer);
    // A scripted server: its answer sleeps `delay` and then gives `answer`, also when the sleep
    // ends early because the asking task was cancelled (the asker then drops it).
    SyntheticSearchProvider(bool asksOnItsOwn, Duration delay, bool answer, double localShare, Sleep sleep);

    // The scripted servers by name, each with local share 0.6: "asks" (asks on its own, yes after
    // 0.9 s), "offer" (yes after 0.9 s once the user asks), "fails" (no after 0.9 s) and "slow"
    // (yes after an hour). Any other name gives none.
    [[nodiscard]] static std::optional<SyntheticSearchProvider> preset(std::string_view name, Sleep sleep);
};

}  // namespace velmo
