/*
 * Writes a connection result as one short text by visiting its variant and choosing the branch for
 * the held type at compile time.
 */
#include "core/accounts/account_connection_result.hpp"

#include <ostream>
#include <type_traits>

namespace velmo {

std::ostream& operator<<(std::ostream& stream, const AccountConnectionResult& result) {
    std::visit(
        [&stream](const auto& outcome) {
            using Outcome = std::decay_t<decltype(outcome)>;
            if constexpr (std::is_same_v<Outcome, AccountConnectionResult::Connected>) {
                stream << "connected(" << outcome.email << ")";
            } else if constexpr (std::is_same_v<Outcome, AccountConnectionResult::Failed>) {
                stream << "failed";
                // A reason that is present but empty still prints its brackets, as "failed()".
                if (outcome.reason) stream << "(" << *outcome.reason << ")";
            } else if constexpr (std::is_same_v<Outcome, AccountConnectionResult::Cancelled>) {
                stream << "cancelled";
            } else if constexpr (std::is_same_v<Outcome, AccountConnectionResult::Offline>) {
                stream << "offline";
            } else {
                // Takes whatever the branches above leave, which is Unavailable; an alternative
                // added to the variant would print this too until it gets its own branch.
                stream << "unavailable";
            }
        },
        result.value);
    return stream;
}

}  // namespace velmo
