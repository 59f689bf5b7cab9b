#pragma once
// Test fixture: a to-do list over its own database with to-dos shown through its overlay, an
// inbox source whose streams the test feeds and ends by hand, and an inbox model in UTC.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/store/store.hpp"
#include "core/todos/todo.hpp"
#include "platform/async/clock.hpp"
#include "platform/calendar/calendar.hpp"
#include "platform/format/locale.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/todos/todo_list_model.hpp"
#include "ui/todos/todo_thread_lookup.hpp"
#include "ui/sources/inbox_source.hpp"
#include "ui/sources/space_editing.hpp"
#include "ui/sources/thread_actions.hpp"
#include "ui/listlayout/thread_list_layout.hpp"

namespace velmo {

// An inbox model over `source`, in UTC and American English, its clock standing at `now`.
inline std::shared_ptr<InboxModel> inboxModelAt(std::shared_ptr<InboxSource> source, WallTime now,
                                                const asio::any_io_executor& main) {
    return InboxModel::make({
        .source = std::move(source),
        .calendar = *Calendar::gregorian("UTC"),
        .locale = *Locale::named("en_US"),
        .clock = [now] { return now; },
        .mainExecutor = main,
    });
}

// An account as the sidebar lists it.
inline AccountSummary listedAccount(std::string id, std::string email, std::optional<std::string> shortName = std::nullopt,
                                    std::int64_t unread = 0) {
    AccountSummary made;
    made.id = std::move(id);
    made.email = std::move(email);
    made.shortName = std::move(shortName);
    made.unreadCount = unread;
    return made;
}

// The footer row that ends a layout, if it has one.
inline std::optional<ThreadListLayout::Footer> layoutFooter(const ThreadListLayout& layout) {
    if (layout.runs().empty()) return std::nullopt;
    const auto* footer = std::get_if<ThreadListLayout::Run::FooterRow>(&layout.runs().back().kind);
    if (!footer) return std::nullopt;
    return footer->footer;
}

// A to-do list over an empty database of its own, its tasks on `main`, in UTC.
inline std::shared_ptr<TodoListModel> storedTodoList(const asio::any_io_executor& main,
                                                     std::shared_ptr<TodoThreadLookup> lookup = nullptr) {
    return TodoListModel::make(Store::inMemory(), {.lookup = std::move(lookup),
                                                   .calendar = *Calendar::gregorian("UTC"),
                                                   .locale = *Locale::named("en_US"),
                                                   .makeID = [] { return std::string("made"); },
                                                   .mainExecutor = main});
}

// An open to-do without a day, made at `created` milliseconds; linked when given an address.
inline Todo listedTodo(std::string id, std::int64_t created = 1, std::optional<std::string> accountEmail = std::nullopt,
                       std::optional<std::string> threadID = std::nullopt) {
    Todo made;
    made.id = std::move(id);
    made.title = "To-do " + made.id;
    made.accountEmail = std::move(accountEmail);
    made.threadID = std::move(threadID);
    made.createdAt = Timestamp{created};
    made.updatedAt = Timestamp{created};
    return made;
}

// The to-dos as local versions, shown at once as an edit shows them.
inline void showLocalTodos(TodoListModel& list, const std::vector<Todo>& todos) {
    for (const Todo& todo : todos) list.overlay.insert_or_assign(todo.id, todo);
    list.refresh();
}

// Keeps the producer's end of every stream it hands out, in the order asked for.
class ScriptedInboxSource : public InboxSource {
public:
    struct SidebarRequest {
        std::optional<std::string> spaceID;
        InboxStream<SidebarSnapshot>::Continuation continuation;
    };
    struct ListRequest {
        ThreadQuery query;
        InboxStream<ThreadListSnapshot>::Continuation continuation;
    };

    InboxStream<SidebarSnapshot> sidebar(std::optional<std::string> spaceID) override {
        auto made = InboxStream<SidebarSnapshot>::make();
        sidebars.push_back({std::move(spaceID), std::move(made.second)});
        return std::move(made.first);
    }
    InboxStream<ThreadListSnapshot> threads(ThreadQuery query) override {
        auto made = InboxStream<ThreadListSnapshot>::make();
        lists.push_back({std::move(query), std::move(made.second)});
        return std::move(made.first);
    }
    asio::awaitable<std::vector<Participant>> senders(std::string matching, int limit) override {
        senderLookups.emplace_back(matching, limit);
        co_return std::vector<Participant>{{"", matching + "@example.com"}};
    }
    asio::awaitable<void> retry() override { co_return; }
    asio::awaitable<void> setIcon(Icon, std::string) override { co_return; }
    asio::awaitable<void> setTint(SpaceTint, std::string) override { co_return; }
    asio::awaitable<void> setSpaceOrder(std::vector<std::string>) override { co_return; }
    asio::awaitable<void> removeSpace(std::string spaceID) override {
        removedSpaces.push_back(std::move(spaceID));
        co_return;
    }
    InboxStream<ThreadDetail> thread(ThreadID thread) override {
        details.push_back(std::move(thread));
        auto made = InboxStream<ThreadDetail>::make();
        made.second.finish();
        return std::move(made.first);
    }
    asio::awaitable<void> retryBody(std::string, ThreadID) override { co_return; }
    asio::awaitable<std::optional<std::vector<std::uint8_t>>> inlineImage(std::string, std::string, ThreadID) override {
        co_return std::nullopt;
    }

    std::vector<SidebarRequest> sidebars;
    std::vector<ListRequest> lists;
    std::vector<std::pair<std::string, int>> senderLookups;
    std::vector<ThreadID> details;  // the threads whose detail was asked for
    std::vector<std::string> removedSpaces;  // the spaces deleted, in order
};

// A source whose sender lookups wait until the test answers them, in any order. A lookup still
// waiting holds its stream, so a test answers or ends every one before it ends.
class HeldSendersSource : public ScriptedInboxSource {
public:
    struct Lookup {
        std::string text;
        InboxStream<std::vector<Participant>>::Continuation answer;
    };

    asio::awaitable<std::vector<Participant>> senders(std::string matching, int limit) override {
        senderLookups.emplace_back(matching, limit);
        auto made = InboxStream<std::vector<Participant>>::make();
        lookups.push_back({matching, std::move(made.second)});
        auto answer = co_await made.first.next();
        co_return answer.value_or(std::vector<Participant>{});
    }

    std::vector<Lookup> lookups;
};

// A source that performs thread actions too; its failures stream is fed by the test.
class ActingInboxSource final : public ScriptedInboxSource, public ThreadActions {
public:
    using ScriptedInboxSource::retry;

    asio::awaitable<ThreadActionOutcome> perform(ThreadAction, std::vector<ThreadID>) override {
        co_return ThreadActionOutcome{ThreadActionOutcome::Unchanged{}};
    }
    asio::awaitable<bool> undo(ThreadActionReceipt) override { co_return false; }
    AsyncStream<std::vector<ThreadActionFailure>> failures() override {
        auto made = AsyncStream<std::vector<ThreadActionFailure>>::make();
        failureFeeds.push_back(std::move(made.second));
        return std::move(made.first);
    }
    asio::awaitable<void> retry(std::vector<std::string>) override { co_return; }
    asio::awaitable<void> dismiss(std::vector<std::string>) override { co_return; }

    std::vector<AsyncStream<std::vector<ThreadActionFailure>>::Continuation> failureFeeds;
};

// A thread-action service that records each action and answers it when the test says, so several
// may be in flight and be answered in any order. A call still waiting holds the service, so a
// test ends them with `finishAll()` before it ends.
class ScriptedThreadActions final : public ThreadActions {
public:
    struct Call {
        ThreadAction action;
        std::vector<ThreadID> threads;
    };

    // Every call still waiting ends unchanged.
    void finishAll() {
        for (const auto& answer : answers_) answer.finish();
    }
    asio::awaitable<ThreadActionOutcome> perform(ThreadAction action, std::vector<ThreadID> threads) override {
        calls.push_back({std::move(action), std::move(threads)});
        auto made = AsyncStream<ThreadActionOutcome>::make();
        answers_.push_back(std::move(made.second));
        auto answer = co_await made.first.next();
        co_return answer ? std::move(*answer) : ThreadActionOutcome::unchanged();
    }
    asio::awaitable<bool> undo(ThreadActionReceipt) override { co_return false; }
    AsyncStream<std::vector<ThreadActionFailure>> failures() override {
        return AsyncStream<std::vector<ThreadActionFailure>>::make().first;
    }
    asio::awaitable<void> retry(std::vector<std::string>) override { co_return; }
    asio::awaitable<void> dismiss(std::vector<std::string>) override { co_return; }

    // Answers the call made `index`-th.
    void answer(std::size_t index, ThreadActionOutcome outcome) { answers_.at(index).yield(std::move(outcome)); }

    std::vector<Call> calls;

private:
    std::vector<AsyncStream<ThreadActionOutcome>::Continuation> answers_;
};

// Answers at once: no stored rules, every save kept, no proposal; records the templates asked for.
class InstantSpaceEditing final : public SpaceEditing {
public:
    bool offersTemplates() const override { return offers; }
    asio::awaitable<std::optional<std::vector<SpaceRuleSummary>>> rules(std::string) override {
        co_return std::vector<SpaceRuleSummary>{};
    }
    asio::awaitable<bool> saveSpace(SpaceEdit) override { co_return true; }
    asio::awaitable<void> addRule(SpaceRuleSummary, std::string) override { co_return; }
    asio::awaitable<std::optional<SpaceTemplateProposal>> templateProposal(SpaceTemplate asked) override {
        proposals.push_back(asked);
        co_return std::nullopt;
    }
    bool offers = true;
    std::vector<SpaceTemplate> proposals;
};

// An inbox model over a scripted source on `main`, in UTC and en_US, for tests of the parts that
// read it beside another model.
inline std::shared_ptr<InboxModel> scriptedInboxModel(const asio::any_io_executor& main) {
    return InboxModel::make({.source = std::make_shared<ScriptedInboxSource>(),
                             .calendar = *Calendar::gregorian("UTC"),
                             .locale = *Locale::named("en_US"),
                             .mainExecutor = main});
}

}  // namespace velmo
