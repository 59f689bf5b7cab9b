#pragma once
#include <string_view>
#include <utility>

#include "platform/enums/raw_value.hpp"

namespace velmo {

// Gmail's inbox categories, which the mailbox's system labels map from their label ids.
enum class MailCategory { personal, updates, forums, promotions, social };

template <>
struct RawNames<MailCategory> {
    static constexpr std::pair<MailCategory, std::string_view> table[] = {
        {MailCategory::personal, "personal"},
        {MailCategory::updates, "updates"},
        {MailCategory::forums, "forums"},
        {MailCategory::promotions, "promotions"},
        {MailCategory::social, "social"},
    };
};

}  // namespace velmo
