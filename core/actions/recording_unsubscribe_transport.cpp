/*
 * Keeps the text of every requested URL in call order behind one mutex, and hands readers a copy
 * of the list.
 */
#include "core/actions/recording_unsubscribe_transport.hpp"

#include "platform/url/url.hpp"

namespace velmo {

asio::awaitable<void> RecordingUnsubscribeTransport::unsubscribe(Url url) {
    {
        const std::lock_guard lock(mutex_);
        requests_.push_back(url.text());
    }
    co_return;
}

std::vector<std::string> RecordingUnsubscribeTransport::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

}  // namespace velmo
