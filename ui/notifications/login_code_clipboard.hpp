#pragma once
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/async/clock.hpp"
#include "platform/async/task.hpp"

namespace velmo {

class Clipboard;

// Copies a login code so that clipboard managers neither show nor keep it, and takes it off the
// clipboard once the code is stale.
namespace LoginCodeClipboard {

// The common markers of sensitive and short-lived clipboard items, offered with empty data.
inline constexpr std::string_view concealedType = "org.nspasteboard.ConcealedType";
inline constexpr std::string_view transientType = "org.nspasteboard.TransientType";
// Few clipboard histories on this desktop honour the two markers; the ones that keep a history
// skip an item whose password-manager hint is "secret".
inline constexpr std::string_view passwordManagerHintType = "x-kde-passwordManagerHint";
inline constexpr std::string_view passwordManagerHintSecret = "secret";

// Returns when the given moment has come.
using WaitUntil = std::function<asio::awaitable<void>(WallTime)>;

// Replaces what `to` holds with the code itself (never its grouped form) as plain text, with the
// markers beside it.
void copy(std::string_view code, Clipboard& to);

// Copies as above, then, when `windowEnds` (the end of the code's fifteen minutes) has come,
// clears `to` if it still holds that code. The wait runs in a task on `executor` that holds the
// clipboard weakly; `wait` empty is a sleep until that moment by the system clock.
Task copy(std::string code, const std::shared_ptr<Clipboard>& to, WallTime windowEnds,
          const asio::any_io_executor& executor, WaitUntil wait = {});

}  // namespace LoginCodeClipboard

}  // namespace velmo
