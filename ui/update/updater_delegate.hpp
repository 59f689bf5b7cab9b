#pragma once
#include <optional>
#include <string>

#include "ui/update/update_event.hpp"
#include "ui/update/update_framework.hpp"

namespace velmo {

// The engine's delegate: hands it the feed override and turns its decisions into UpdateEvents.
class UpdaterDelegate final : public UpdateFrameworkDelegating {
public:
    // Made only together with its feed override (absent keeps the built-in feed).
    explicit UpdaterDelegate(std::optional<std::string> feed) : feed(std::move(feed)) {}

    UpdateReport report{};
    const std::optional<std::string> feed;

    [[nodiscard]] std::optional<std::string> feedURLString() override { return feed; }
    bool willInstallUpdateOnQuit(UpdateItem item, std::function<void()> immediateInstallation) override;
    void didFailToDownloadUpdate(UpdateItem item, std::exception_ptr error) override;
    void didAbortWithError(std::exception_ptr error) override;

private:
    void send(UpdateEvent::Value event) const;
};

}  // namespace velmo
