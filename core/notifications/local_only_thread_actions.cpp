/*
 * Archives a thread or marks it read by rewriting its row. Both public methods wrap their ref in
 * an action value for one shared routine, which reads the row, clears a flag and updates it within
 * a single store write, then reports.
 */
#include "core/notifications/local_only_thread_actions.hpp"

#include <optional>
#include <utility>

#include "core/store/mail_records.hpp"
#include "core/store/mail_thread.hpp"

namespace velmo {

LocalOnlyThreadActions::LocalOnlyThreadActions(Store store, OnPerform onPerform)
    : store_(std::move(store)), onPerform_(std::move(onPerform)) {}

asio::awaitable<void> LocalOnlyThreadActions::archive(ThreadRef ref) {
    Performed action{Performed::Archive{std::move(ref)}};
    co_await perform(std::move(action));
}

asio::awaitable<void> LocalOnlyThreadActions::markRead(ThreadRef ref) {
    Performed action{Performed::MarkRead{std::move(ref)}};
    co_await perform(std::move(action));
}

asio::awaitable<void> LocalOnlyThreadActions::perform(Performed action) {
    const auto write = [&action](Connection& db) {
        const bool archives = std::holds_alternative<Performed::Archive>(action.value);
        const ThreadRef& ref = std::visit([](const auto& asked) -> const ThreadRef& { return asked.ref; }, action.value);
        std::optional<MailThread> thread = MailThread::fetchOne(db, ref.accountID, ref.threadID);
        // Throwing here ends the write before the update, and the exception leaves the co_await
        // below, so the report is not reached.
        if (!thread) throw ThreadActionError::threadNotFound(ref);
        if (archives) {
            thread->inInbox = false;
        } else {
            thread->isUnread = false;
        }
        MailRecords::update(db, *thread);
    };
    co_await store_.write(write);
    if (onPerform_) onPerform_(action);
}

}  // namespace velmo
