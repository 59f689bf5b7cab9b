/*
 * Puts a login code on the clipboard with markers that ask clipboard managers to leave it alone,
 * and can take it off again when its window ends. The timed overload copies at once through the
 * plain one, then spawns a task that waits and clears only what is still that code.
 */
#include "ui/notifications/login_code_clipboard.hpp"

#include <asio/this_coro.hpp>

#include <utility>
#include <vector>

#include "platform/async/cancellation.hpp"
#include "platform/clipboard/clipboard.hpp"

namespace velmo::LoginCodeClipboard {
namespace {

// The parameters are taken by value so that the coroutine's frame owns them through the wait.
asio::awaitable<void> clearWhenStale(std::string code, std::weak_ptr<Clipboard> weak, WallTime windowEnds,
                                     WaitUntil wait) {
    if (wait) {
        co_await wait(windowEnds);
    } else {
        co_await sleepQuietly(windowEnds - systemClock()());
    }
    // A cancelled task leaves the code where it is.
    if (cancellationArrived(co_await asio::this_coro::cancellation_state)) co_return;
    // The clipboard may have gone during the wait, and then there is nothing to clear. Content
    // copied since is left alone.
    if (auto clipboard = weak.lock()) clipboard->clearIfHolding(code);
}

}  // namespace

void copy(std::string_view code, Clipboard& to) {
    std::vector<ClipboardItem> markers{
        {std::string(concealedType), ""},
        {std::string(transientType), ""},
        {std::string(passwordManagerHintType), std::string(passwordManagerHintSecret)},
    };
    to.setContent(code, std::move(markers));
}

Task copy(std::string code, const std::shared_ptr<Clipboard>& to, WallTime windowEnds,
          const asio::any_io_executor& executor, WaitUntil wait) {
    // Runs before the task exists and dereferences `to`, so the pointer must not be null. It also
    // has to precede the move of `code` below.
    copy(code, *to);
    std::weak_ptr<Clipboard> weak = to;
    return Task::spawn(executor, [code = std::move(code), weak = std::move(weak), windowEnds,
                                  wait = std::move(wait)] { return clearWhenStale(code, weak, windowEnds, wait); });
}

}  // namespace velmo::LoginCodeClipboard
