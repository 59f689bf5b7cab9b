#pragma once
// Whether the mail database holds any account; read from the account table, never written.

namespace velmo {

class Store;

// In one read of the store, waited for on the calling thread: for a caller that cannot await.
// Throws the database's errors.
[[nodiscard]] bool hasStoredAccounts(Store& store);

}  // namespace velmo
