// Gmail's JSON answers decoded strictly into records, and its error envelopes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/gmail/gmail_error_body.hpp"
#include "core/gmail/gmail_wire.hpp"
#include "tools/fuzz/fuzz_contract.hpp"

namespace {

using Kind = velmo::GmailDecodingError::Kind;

// Every failure is a GmailDecodingError; text that is not JSON is dataCorrupted.
template <class Record>
void decode(std::string_view body, bool isJSON) {
    try {
        (void)velmo::decodeGmailRecord<Record>(body);
    } catch (const velmo::GmailDecodingError& error) {
        VELMO_FUZZ_EXPECT(isJSON || error.kind() == Kind::dataCorrupted);
    }
}

template <class... Records>
void decodeEach(std::string_view body, bool isJSON) {
    (decode<Records>(body, isJSON), ...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body = velmo::fuzz::text(data, size);
    const nlohmann::json value = nlohmann::json::parse(body, nullptr, false);
    const bool isJSON = !value.is_discarded();

    decodeEach<velmo::GmailProfile, velmo::GmailLabel, velmo::GmailLabelList, velmo::GmailHeader, velmo::GmailPartBody,
               velmo::GmailMessagePart, velmo::GmailMessage, velmo::GmailThread, velmo::GmailThreadRef,
               velmo::GmailThreadPage, velmo::GmailMessageRef, velmo::GmailMessagePage, velmo::GmailHistoryMessage,
               velmo::GmailHistoryLabelChange, velmo::GmailHistoryRecord, velmo::GmailHistoryPage,
               velmo::GmailWatchResponse, velmo::GmailAttachmentBody, velmo::GmailSendAs, velmo::GmailSendAsList,
               velmo::GmailEmpty>(body, isJSON);

    if (isJSON) {
        for (const char* key : {"internalDate", "expiration", "historyId"}) {
            try {
                (void)velmo::decodeInt64StringIfPresent(value, key);
            } catch (const velmo::GmailDecodingError&) {
            }
        }
        try {
            const auto part = velmo::decodeGmailValue<velmo::GmailAttachmentBody>(value);
            if (const auto bytes = part.decodedData()) VELMO_FUZZ_EXPECT(bytes->size() <= part.data->size());
        } catch (const velmo::GmailDecodingError&) {
        }
    }

    // Never throws: an unreadable envelope is absent.
    if (const auto error = velmo::GmailErrorBody::decode(body)) {
        VELMO_FUZZ_EXPECT(isJSON);
        (void)error->isRateLimited();
    }
    return 0;
}
