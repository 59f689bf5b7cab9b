#pragma once
#include <asio/awaitable.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/store/mail_address.hpp"
#include "core/store/timestamp.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {

class Store;

// One message of the conversation as the writing help sees it.
struct AssistThreadMessage {
    std::optional<MailAddress> from{};
    Timestamp date{};
    // The plain-text body; absent when no body is stored or it has no text part.
    std::optional<std::string> text{};

    bool operator==(const AssistThreadMessage&) const = default;
};

// The conversation being answered, oldest message first.
struct AssistThread {
    std::string id{};  // the Gmail thread id
    std::optional<std::string> subject{};
    std::vector<AssistThreadMessage> messages{};

    // Messages whose text is absent or blank, reported with the answer.
    [[nodiscard]] std::int64_t messagesWithoutText() const noexcept;

    bool operator==(const AssistThread&) const = default;
};

// How much of a thread goes to the model: its last `count` messages (a negative count is none),
// or all of them.
struct AssistThreadScope {
    struct Latest {
        std::int64_t count = 0;
        bool operator==(const Latest&) const = default;
    };
    struct All {
        bool operator==(const All&) const = default;
    };

    std::variant<Latest, All> value{All{}};

    [[nodiscard]] static AssistThreadScope latest(std::int64_t count) { return {Latest{count}}; }
    [[nodiscard]] static AssistThreadScope all() { return {All{}}; }

    // How many of `messageCount` messages the scope takes.
    [[nodiscard]] std::size_t windowSize(std::size_t messageCount) const noexcept;

    bool operator==(const AssistThreadScope&) const = default;
};

// The thread with its messages and their plain-text bodies, read in one read access; none when
// the thread is not stored. Messages of equal date keep the order the store gave them.
asio::awaitable<std::optional<AssistThread>> assistThread(Store& store, std::string accountID, std::string threadID);

}  // namespace velmo

template <>
struct std::hash<velmo::AssistThreadMessage> {
    std::size_t operator()(const velmo::AssistThreadMessage& message) const noexcept {
        return velmo::hashFields(message.from, message.date, message.text);
    }
};

template <>
struct std::hash<velmo::AssistThread> {
    std::size_t operator()(const velmo::AssistThread& thread) const noexcept {
        return velmo::hashFields(thread.id, thread.subject, thread.messages);
    }
};

template <>
struct std::hash<velmo::AssistThreadScope> {
    std::size_t operator()(const velmo::AssistThreadScope& scope) const noexcept {
        if (const auto* latest = std::get_if<velmo::AssistThreadScope::Latest>(&scope.value)) {
            return velmo::hashFields(std::size_t{0}, latest->count);
        }
        return velmo::hashFields(std::size_t{1});
    }
};
