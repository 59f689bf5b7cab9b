#pragma once
#include <asio/awaitable.hpp>

namespace velmo {

// The passes of one actor's work, which never overlap: a request made while a pass runs
// only asks that pass to go round once more, so any number of requests during one pass cause
// exactly one more. Used on its owner's strand only.
class CoalescedPasses {
public:
    // Runs `pass()` (giving asio::awaitable<void>), again while requests came during it; returns at
    // once when a pass is already running.
    template <class Pass>
    asio::awaitable<void> run(Pass pass) {
        if (isEvaluating_) {
            needsAnotherPass_ = true;
            co_return;
        }
        isEvaluating_ = true;
        needsAnotherPass_ = false;
        try {
            co_await pass();
            while (needsAnotherPass_) {
                needsAnotherPass_ = false;
                co_await pass();
            }
        } catch (...) {
            // A cancelled caller must not leave every later request thinking a pass still runs.
            isEvaluating_ = false;
            throw;
        }
        isEvaluating_ = false;
    }

    // Whether a pass is running now.
    [[nodiscard]] bool isRunning() const noexcept { return isEvaluating_; }

private:
    bool isEvaluating_ = false;
    bool needsAnotherPass_ = false;
};

}  // namespace velmo
