// A label row's drag payload: any dropped text is read without failing, and what it names makes
// the same payload again, so a drop never acts on a label other than the one dragged.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/fuzz/fuzz_contract.hpp"
#include "ui/labels/label_list_menus.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = velmo::fuzz::text(data, size);
    const auto payload = velmo::parseLabelDragPayload(text);
    if (!payload) {
        // Refused only when the text is not prefix, account, "/", label.
        if (!text.starts_with(velmo::labelDragPrefix)) return 0;
        const std::string_view rest = text.substr(velmo::labelDragPrefix.size());
        const std::size_t slash = rest.find('/');
        VELMO_FUZZ_EXPECT(slash == std::string_view::npos || slash == 0 || slash + 1 == rest.size());
        return 0;
    }
    VELMO_FUZZ_EXPECT(!payload->accountID.empty() && !payload->labelID.empty());
    VELMO_FUZZ_EXPECT(payload->accountID.find('/') == std::string::npos);
    VELMO_FUZZ_EXPECT(velmo::labelDragPayload(payload->accountID, payload->labelID) == text);
    return 0;
}
