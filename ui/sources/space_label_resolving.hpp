#pragma once
#include <asio/awaitable.hpp>

#include <optional>
#include <string>

namespace velmo {

// On Gmail a space is carried by one label in each account; this turns one into the other.
// Neither operation throws: a lookup that fails answers nothing.
class SpaceLabelResolving {
public:
    virtual ~SpaceLabelResolving() = default;

    // The id of the account's label that carries the space, if any.
    virtual asio::awaitable<std::optional<std::string>> labelForSpace(std::string spaceID, std::string accountID) = 0;
    // The id of the space that the account's label carries, if any.
    virtual asio::awaitable<std::optional<std::string>> spaceForLabel(std::string labelID, std::string accountID) = 0;
};

}  // namespace velmo
