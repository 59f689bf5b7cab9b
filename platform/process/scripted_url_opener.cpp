/*
 * Records each address under a mutex, then hands it to the optional callback outside the lock, so
 * the callback may call opened().
 */
#include "platform/process/scripted_url_opener.hpp"

namespace velmo {

ScriptedUrlOpener::ScriptedUrlOpener(Browser browser) : browser_(std::move(browser)) {}

void ScriptedUrlOpener::open(const Url& url) {
    {
        std::lock_guard lock(mutex_);
        opened_.push_back(url);
    }
    if (browser_) browser_(url);
}

std::vector<Url> ScriptedUrlOpener::opened() const {
    std::lock_guard lock(mutex_);
    return opened_;
}

}  // namespace velmo
