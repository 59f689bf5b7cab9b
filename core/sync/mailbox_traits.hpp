#pragma once
#include "core/store/system_labels.hpp"
#include "core/sync/marker_order.hpp"

namespace velmo {

// What the sync engine must know of a kind of mailbox: its system label ids and the order of its
// change markers. Each engine copies it when it is made; each sync write receives it.
struct MailboxTraits {
    SystemLabels labels{};
    MarkerOrder markers{};

    // SystemLabels::gmail() and MarkerOrder::gmail(); one value for every account, made once on
    // first use.
    [[nodiscard]] static const MailboxTraits& gmail();
};

}  // namespace velmo
