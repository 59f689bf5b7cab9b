/*
 * Holds one optional key in memory behind a mutex, replacing it only after validation and handing
 * out copies.
 */
#include "core/assist/in_memory_assist_key_store.hpp"

#include <utility>

namespace velmo {

InMemoryAssistKeyStore::InMemoryAssistKeyStore(std::optional<std::string> stored) : stored_(std::move(stored)) {}

std::optional<std::string> InMemoryAssistKeyStore::read() {
    std::lock_guard lock(mutex_);
    return stored_;
}

void InMemoryAssistKeyStore::write(std::string_view key) {
    // Validation runs before the lock is taken, and a rejected key leaves the stored one
    // unchanged.
    auto validated = validatedAssistKey(key);
    if (!validated) throw AssistKeyStoreError::invalidKey();
    std::lock_guard lock(mutex_);
    stored_ = std::move(validated);
}

void InMemoryAssistKeyStore::remove() {
    std::lock_guard lock(mutex_);
    stored_.reset();
}

}  // namespace velmo
