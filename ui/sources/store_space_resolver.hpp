#pragma once
#include <asio/awaitable.hpp>

#include <functional>
#include <optional>
#include <string>

#include "core/store/store.hpp"
#include "ui/sources/space_label_resolving.hpp"

namespace velmo {

// Spaces and their "Spaces/" labels as the mail database links them.
class StoreSpaceResolver final : public SpaceLabelResolving {
public:
    // Makes the space's Gmail label in the account and gives its id, or none; callable from any
    // thread.
    using CreateLabel =
        std::function<asio::awaitable<std::optional<std::string>>(std::string spaceID, std::string accountID)>;

    explicit StoreSpaceResolver(Store store, CreateLabel create = {});

    // The stored label; when there is none or the read fails, what `create` gives (none without it).
    asio::awaitable<std::optional<std::string>> labelForSpace(std::string spaceID, std::string accountID) override;
    asio::awaitable<std::optional<std::string>> spaceForLabel(std::string labelID, std::string accountID) override;

    [[nodiscard]] const Store& store() const noexcept { return store_; }
    [[nodiscard]] const CreateLabel& create() const noexcept { return create_; }

private:
    Store store_;
    CreateLabel create_;
};

}  // namespace velmo
