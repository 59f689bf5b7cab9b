#pragma once
#include "core/queries/inbox_label_syncing.hpp"

namespace velmo {

// Where no settings sync runs, inbox labels stay on this computer: the notice is dropped.
class LocalInboxLabels final : public InboxLabelSyncing {
public:
    asio::awaitable<void> inboxLabelsChanged(std::string email,
                                             std::vector<std::pair<std::string, Stack>> labels) override;
};

}  // namespace velmo
