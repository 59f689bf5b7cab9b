#pragma once
// An inbox source with no mail: every stream ends at once and every request gets its empty
// answer. Tests derive from it to script only the requirement they are about.
#include <utility>

#include "ui/sources/inbox_source.hpp"

namespace velmo {

class EmptyInboxSource : public InboxSource {
public:
    InboxStream<SidebarSnapshot> sidebar(std::optional<std::string>) override { return ended<SidebarSnapshot>(); }
    InboxStream<ThreadListSnapshot> threads(ThreadQuery) override { return ended<ThreadListSnapshot>(); }
    asio::awaitable<std::vector<Participant>> senders(std::string, int) override { co_return std::vector<Participant>{}; }
    asio::awaitable<void> retry() override { co_return; }
    asio::awaitable<void> setIcon(Icon, std::string) override { co_return; }
    asio::awaitable<void> setTint(SpaceTint, std::string) override { co_return; }
    asio::awaitable<void> setSpaceOrder(std::vector<std::string>) override { co_return; }
    asio::awaitable<void> removeSpace(std::string) override { co_return; }
    InboxStream<ThreadDetail> thread(ThreadID) override { return ended<ThreadDetail>(); }
    asio::awaitable<void> retryBody(std::string, ThreadID) override { co_return; }
    asio::awaitable<std::optional<std::vector<std::uint8_t>>> inlineImage(std::string, std::string, ThreadID) override {
        co_return std::nullopt;
    }

private:
    template <class T>
    static InboxStream<T> ended() {
        auto made = InboxStream<T>::make();
        made.second.finish();
        return std::move(made.first);
    }
};

}  // namespace velmo
