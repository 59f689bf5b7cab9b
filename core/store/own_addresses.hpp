#pragma once
#include <set>
#include <string>
#include <string_view>

namespace velmo {

class Connection;

// The addresses whose mail is the user's own: every account's address and every verified send-as
// address of any account. An alias Gmail has not verified is left out, since the user cannot send
// from it yet. Held lower-cased; `read` is the one place that decides what belongs.
class OwnAddresses {
public:
    OwnAddresses() = default;

    // In the caller's transaction; throws the database's errors.
    [[nodiscard]] static OwnAddresses read(Connection& db);

    // Whether `email`, in any letter case, is one of them.
    [[nodiscard]] bool contains(std::string_view email) const;
    [[nodiscard]] bool empty() const noexcept { return lowerCased_.empty(); }
    // The set itself, for the rules that take one.
    [[nodiscard]] const std::set<std::string>& lowerCased() const noexcept { return lowerCased_; }

    bool operator==(const OwnAddresses&) const = default;

private:
    std::set<std::string> lowerCased_;
};

namespace SendAsStore {

// The user's own addresses (OwnAddresses::read) as the set the reply, receipt and to-do rules take,
// in the caller's transaction; throws the database's errors.
[[nodiscard]] std::set<std::string> ownAddresses(Connection& db);

}  // namespace SendAsStore

}  // namespace velmo
