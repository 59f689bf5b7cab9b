#pragma once
#include <cstddef>
#include <functional>
#include <variant>

#include <asio/awaitable.hpp>

#include "core/notifications/thread_action_performing.hpp"
#include "core/store/store.hpp"
#include "core/store/thread_ref.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {

// Thread actions that change the thread's row in the mail database and nothing else: nothing is
// queued for Gmail, and messages, labels and the search index stay as they are. The row is
// written whatever it held before, so acting twice writes and reports twice.
class LocalOnlyThreadActions final : public ThreadActionPerforming {
public:
    // An action that has been written.
    struct Performed {
        struct Archive {
            ThreadRef ref{};
            bool operator==(const Archive&) const = default;
        };
        struct MarkRead {
            ThreadRef ref{};
            bool operator==(const MarkRead&) const = default;
        };

        std::variant<Archive, MarkRead> value = Archive{};

        bool operator==(const Performed&) const = default;
    };
    // Told of each action once its transaction has committed, on the task that performed it;
    // never for one that failed. It must be safe to call from any thread.
    using OnPerform = std::function<void(const Performed&)>;

    explicit LocalOnlyThreadActions(Store store, OnPerform onPerform = nullptr);

    // Each in one write transaction: ThreadActionError::threadNotFound with `ref` when no thread
    // has it, the store's own error otherwise; either way nothing is written or reported.
    asio::awaitable<void> archive(ThreadRef ref) override;
    asio::awaitable<void> markRead(ThreadRef ref) override;

    [[nodiscard]] const Store& store() const noexcept { return store_; }

private:
    asio::awaitable<void> perform(Performed action);

    Store store_;
    OnPerform onPerform_;
};

}  // namespace velmo

template <>
struct std::hash<velmo::LocalOnlyThreadActions::Performed> {
    std::size_t operator()(const velmo::LocalOnlyThreadActions::Performed& performed) const noexcept {
        const auto ref = std::visit([](const auto& action) { return action.ref; }, performed.value);
        return velmo::hashFields(performed.value.index(), ref);
    }
};
