/*
 * Gives each date group its header text; a value outside the four groups also reads as "Earlier".
 */
#include "ui/listlayout/date_bucket.hpp"

namespace velmo {

std::string_view title(DateBucket bucket) noexcept {
    switch (bucket) {
        case DateBucket::today: return "Today";
        case DateBucket::yesterday: return "Yesterday";
        case DateBucket::thisWeek: return "This week";
        case DateBucket::earlier: return "Earlier";
    }
    return "Earlier";
}

}  // namespace velmo
