#include "platform/text/control_characters.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace velmo {

bool hasControlCharacters(std::string_view text) noexcept {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t offset = 0;
    while (offset < length) {
        UChar32 scalar = 0;
        U8_NEXT(bytes, offset, length, scalar);
        if (scalar < 0) return true;
        const auto category = U_GET_GC_MASK(scalar);
        if ((category & U_GC_CC_MASK) != 0) return true;
        if ((category & U_GC_CF_MASK) != 0 && scalar != 0x200C && scalar != 0x200D) return true;
    }
    return false;
}

}  // namespace velmo
