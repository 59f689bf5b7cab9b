/*
 * Picks a section's heading from its ID alone, leaving a stack's wording to the title overload for
 * stacks.
 */
#include "ui/mailbox/thread_list_snapshot.hpp"

namespace velmo {

std::string_view title(const ThreadSection::ID& id) noexcept {
    if (const auto* one = std::get_if<ThreadSection::ID::OneStack>(&id.value)) return title(one->stack);
    if (std::holds_alternative<ThreadSection::ID::Later>(id.value)) return "Later";
    return "Results";
}

}  // namespace velmo
