/*
 * Answers signature and read receipt lookups from two maps and a flag, each behind its own mutex.
 * Address keys are lower-cased on the way in and again on lookup, so both sides must use the same
 * function. The coroutines only call the plain locking methods and hand back copies, so no lock is
 * held across a suspension.
 */
#include "core/sending/in_memory_signatures.hpp"

#include <utility>

#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

// An empty string is a value and is stored; only nullopt erases the entry. Erasing a key that is
// not there does nothing. The caller must hold the mutex of the map it passes.
template <class Map>
void setOrRemove(Map& map, const std::string& key, std::optional<std::string> value) {
    if (value) {
        map.insert_or_assign(key, std::move(*value));
    } else {
        map.erase(key);
    }
}

template <class Map>
std::optional<std::string> inMemorySignaturesEntry(const Map& map, const std::string& key) {
    const auto found = map.find(key);
    if (found == map.end()) return std::nullopt;
    // Returns a copy made while the caller still holds the lock, so a later change to the map
    // cannot reach it.
    return found->second;
}

}  // namespace

InMemorySignatures::InMemorySignatures(std::map<std::string, std::string> signatures,
                                       const std::map<std::string, std::string>& addresses)
    : signatures_(std::move(signatures)) {
    for (const auto& [address, signature] : addresses) addressSignatures_.emplace(lowercased(address), signature);
}

void InMemorySignatures::setForAccount(std::optional<std::string> signature, const std::string& accountID) {
    std::lock_guard lock(signaturesMutex_);
    setOrRemove(signatures_, accountID, std::move(signature));
}

void InMemorySignatures::setForAddress(std::optional<std::string> signature, const std::string& address) {
    const std::string key = lowercased(address);
    std::lock_guard lock(addressMutex_);
    setOrRemove(addressSignatures_, key, std::move(signature));
}

void InMemorySignatures::setRequestsReadReceipt(bool requests) {
    std::lock_guard lock(receiptMutex_);
    asksForReadReceipt_ = requests;
}

std::optional<std::string> InMemorySignatures::lookup(const std::string& accountID,
                                                      const std::optional<std::string>& address) const {
    if (address) {
        const std::string key = lowercased(*address);
        std::lock_guard lock(addressMutex_);
        // An address stored with an empty signature returns that empty text and does not fall back
        // to the account's; only a missing entry does.
        if (std::optional<std::string> found = inMemorySignaturesEntry(addressSignatures_, key)) return found;
    }
    // The address lock ended with the block above, so the two mutexes are never held together and
    // need no locking order.
    std::lock_guard lock(signaturesMutex_);
    return inMemorySignaturesEntry(signatures_, accountID);
}

bool InMemorySignatures::asksForReadReceipt() const {
    std::lock_guard lock(receiptMutex_);
    return asksForReadReceipt_;
}

// The locks are taken and let go in plain calls, never inside the coroutine frames.
asio::awaitable<std::optional<std::string>> InMemorySignatures::signature(std::string accountID,
                                                                          std::optional<std::string> address) {
    // Both arguments were taken by value, so they live in the coroutine's frame and the references
    // passed on stay valid.
    co_return lookup(accountID, address);
}

asio::awaitable<bool> InMemorySignatures::requestsReadReceiptByDefault() { co_return asksForReadReceipt(); }

}  // namespace velmo
