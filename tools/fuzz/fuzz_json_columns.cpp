// Stored JSON columns: decoders give absent for anything but their own type, and what they
// read writes back to text that reads back the same.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/actions/action_payload.hpp"
#include "core/actions/label_action_payload.hpp"
#include "core/sending/send_payload.hpp"
#include "core/store/json_column.hpp"
#include "tools/fuzz/fuzz_contract.hpp"

namespace {

template <class Decode, class Encode>
void roundTrip(const std::optional<std::string>& text, Decode decode, Encode encode) {
    const auto value = decode(text);
    if (!value) return;
    const std::string written = encode(*value);
    VELMO_FUZZ_EXPECT(velmo::isValidUTF8(written));
    const auto reread = decode(written);
    VELMO_FUZZ_EXPECT(reread && *reread == *value);
    VELMO_FUZZ_EXPECT(encode(*reread) == written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<std::string> text = std::string(velmo::fuzz::text(data, size));
    roundTrip(text, velmo::decodeSendPayloadColumn, velmo::encodeSendPayloadColumn);
    roundTrip(text, velmo::decodeActionPayloadColumn, velmo::encodeActionPayloadColumn);
    roundTrip(text, velmo::decodeLabelActionPayloadColumn, velmo::encodeLabelActionPayloadColumn);
    roundTrip(text, velmo::decodeAddressListColumn, velmo::encodeAddressListColumn);
    roundTrip(text, velmo::decodeStringListColumn, velmo::encodeStringListColumn);
    roundTrip(text, velmo::decodeAddressColumn, velmo::encodeAddressColumn);
    roundTrip(text, velmo::decodeHeadersColumn, velmo::encodeHeadersColumn);

    // A single text reads back as one list element, repaired.
    const std::string element = velmo::encodeJSONString(*text);
    const auto list = velmo::decodeStringListColumn("[" + element + "]");
    VELMO_FUZZ_EXPECT(list && list->size() == 1 && list->front() == velmo::lossyUTF8(*text));
    return 0;
}
