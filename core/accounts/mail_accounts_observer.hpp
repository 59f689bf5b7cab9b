#pragma once
#include <cstdint>
#include <string>

#include <asio/awaitable.hpp>

namespace velmo {

// What the accounts tell the mail source made over them (the interface's store-backed source,
// composed above this room): it starts the action engine with the accounts, holds its queues and
// shows the state while offline, and forgets or resumes an account's queue. Called on the
// accounts' strand, one call at a time.
class MailAccountsObserver {
public:
    virtual ~MailAccountsObserver() = default;

    // At start() and after every sign-in: the engine's queues for the accounts now stored.
    virtual asio::awaitable<void> start() = 0;
    virtual asio::awaitable<void> setOffline(bool offline) = 0;
    // First of a removal: the account's mail in its undo time goes at once, and whatever else of
    // it is due; gives how many of its mails are still unsent.
    virtual asio::awaitable<std::int64_t> sendBeforeRemoval(std::string accountID) = 0;
    // The account's queue stops before its rows go.
    virtual asio::awaitable<void> forget(std::string accountID) = 0;
    // A known account signed in again: its held queue goes on.
    virtual asio::awaitable<void> resumeAfterSignIn(std::string accountID) = 0;
};

}  // namespace velmo
