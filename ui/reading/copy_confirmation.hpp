#pragma once
#include <asio/any_io_executor.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/async/clock.hpp"
#include "platform/async/task.hpp"

namespace velmo {

// The "Copied" confirmation of a copyable address: every copy shows it and restarts its timer, so
// it ends 1.2 s after the last copy, with no flash back in between. The timer sleeps through the
// injected `sleep` on the main executor. Main thread only.
class CopyConfirmation {
public:
    static constexpr std::chrono::milliseconds kDuration{1200};

    // `onChange` hears every change of `isCopied`, on the main thread.
    CopyConfirmation(asio::any_io_executor mainExecutor, Sleep sleep, std::function<void(bool isCopied)> onChange);
    ~CopyConfirmation();
    CopyConfirmation(const CopyConfirmation&) = delete;
    CopyConfirmation& operator=(const CopyConfirmation&) = delete;

    // A copy was made: the confirmation shows and its timer starts again.
    void copied();

    [[nodiscard]] bool isCopied() const noexcept { return isCopied_; }
    // Copies made so far; only grows.
    [[nodiscard]] std::int64_t copies() const noexcept { return copies_; }

private:
    void set(bool isCopied);

    asio::any_io_executor main_;
    Sleep sleep_;
    std::function<void(bool)> onChange_;
    bool isCopied_ = false;
    std::int64_t copies_ = 0;
    std::optional<Task> timer_;
    // Set when the running timer is replaced or the confirmation goes, so a sleep that already
    // ended changes nothing.
    std::shared_ptr<bool> cancelled_;
};

}  // namespace velmo
