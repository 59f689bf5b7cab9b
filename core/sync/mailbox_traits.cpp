/*
 * Builds Gmail's traits once, as a function-local static that all callers share.
 */
#include "core/sync/mailbox_traits.hpp"

namespace velmo {

const MailboxTraits& MailboxTraits::gmail() {
    static const MailboxTraits traits{.labels = SystemLabels::gmail(), .markers = MarkerOrder::gmail()};
    return traits;
}

}  // namespace velmo
