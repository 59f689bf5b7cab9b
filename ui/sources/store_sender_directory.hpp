#pragma once
// The people of the stored threads, ranked by how many threads they are in, for the search
// field's sender completions. The list is read again only when the thread table has changed.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/store/store.hpp"
#include "platform/async/actor.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

class StoreSenderDirectory final : public Actor {
public:
    // What the thread table looked like at a scan; equal tokens need no new scan.
    struct Token {
        std::int64_t count = 0;       // rows of the thread table
        std::int64_t newestRow = 0;   // largest row id, 0 when empty
        std::int64_t newestDate = 0;  // largest last_date in milliseconds, 0 when empty

        bool operator==(const Token&) const = default;
    };

    struct Sender {
        Participant participant{};  // as handed out: the name found (or empty), the address as stored
        std::string email{};        // lower case, for matching
        std::string name{};         // lower case, for matching

        bool operator==(const Sender&) const = default;
    };

    StoreSenderDirectory(const asio::any_io_executor& executor, Store store);

    // Refreshes, then the senders whose address, name or a word of the name begins with the text
    // (spaces and tabs trimmed, letter case ignored), best first, at most `limit`. An empty text
    // keeps every sender. Never throws but for cancellation.
    [[nodiscard]] asio::awaitable<std::vector<Participant>> matches(std::string text, std::int64_t limit);

    // Scans the threads' participants again when the thread table changed since the last scan;
    // a failed read keeps the list and the token as they were. Never throws but for cancellation.
    [[nodiscard]] asio::awaitable<void> refresh();

private:
    asio::awaitable<void> refreshOnStrand();

    Store store_;
    std::vector<Sender> senders_;  // on the strand
    std::optional<Token> token_;   // on the strand
};

}  // namespace velmo
