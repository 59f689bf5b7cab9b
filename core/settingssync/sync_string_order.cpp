#include "core/settingssync/sync_string_order.hpp"

#include <algorithm>
#include <string>

#include "platform/text/text_folding.hpp"

namespace velmo {
namespace {

bool syncOrderIsASCII(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::strong_ordering settingsSyncOrder(std::string_view a, std::string_view b) {
    // UTF-8's byte order is its scalar order, so only the composition needs ICU.
    if (syncOrderIsASCII(a) && syncOrderIsASCII(b)) return a.compare(b) <=> 0;
    const std::string left = composed(a);
    const std::string right = composed(b);
    return std::string_view(left).compare(right) <=> 0;
}

}  // namespace velmo
