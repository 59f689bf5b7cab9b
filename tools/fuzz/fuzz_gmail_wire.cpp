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

// Every failure is a GmailDecodingError.
template <class Record>
void decode(const nlohmann::json& value) {
    // A refusal is an accepted result. An exception of any other type is not caught here and ends
    // the run.
    try {
        (void)velmo::decodeGmailValue<Record>(value);
    } catch (const velmo::GmailDecodingError&) {
    }
}

// The fold over the comma operator decodes the value as each record from left to right; a refused
// one does not stop those after it.
template <class... Records>
void decodeEach(const nlohmann::json& value) {
    (decode<Records>(value), ...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body = velmo::fuzz::text(data, size);
    const nlohmann::json value = nlohmann::json::parse(body, nullptr, false);
    // The parser's own verdict on the text, against which the decoder's answers below are
    // compared.
    const bool isJSON = !value.is_discarded();

    // Text that is not JSON fails as dataCorrupted, whatever the record.
    try {
        (void)velmo::decodeGmailRecord<velmo::GmailEmpty>(body);
        // Reached only when decoding did not throw, so the text must have been JSON.
        VELMO_FUZZ_EXPECT(isJSON);
    } catch (const velmo::GmailDecodingError& error) {
        // GmailEmpty asks for nothing beyond JSON, so even "[1]" or "null" must decode. A throw is
        // right only for text that is not JSON.
        VELMO_FUZZ_EXPECT(!isJSON && error.kind() == Kind::dataCorrupted);
    }
    if (!isJSON) {
        // An error body that is not JSON gives no value instead of an exception. The records below
        // need a parsed value, so the run ends here.
        VELMO_FUZZ_EXPECT(!velmo::GmailErrorBody::decode(body));
        return 0;
    }
    decodeEach<velmo::GmailProfile, velmo::GmailLabel, velmo::GmailLabelList, velmo::GmailHeader, velmo::GmailPartBody,
               velmo::GmailMessagePart, velmo::GmailMessage, velmo::GmailThread, velmo::GmailThreadRef,
               velmo::GmailThreadPage, velmo::GmailMessageRef, velmo::GmailMessagePage, velmo::GmailHistoryMessage,
               velmo::GmailHistoryLabelChange, velmo::GmailHistoryRecord, velmo::GmailHistoryPage,
               velmo::GmailWatchResponse, velmo::GmailAttachmentBody, velmo::GmailSendAs, velmo::GmailSendAsList,
               velmo::GmailEmpty>(value);

    // Gmail sends 64-bit integers as JSON strings. The keys are looked up in whatever the input
    // held, which need not be an object.
    for (const char* key : {"internalDate", "expiration", "historyId"}) {
        try {
            (void)velmo::decodeInt64StringIfPresent(value, key);
        } catch (const velmo::GmailDecodingError&) {
        }
    }
    try {
        const auto part = velmo::decodeGmailValue<velmo::GmailAttachmentBody>(value);
        // Base64 spends four characters on three bytes, so the decoded bytes cannot outnumber the
        // text. The data field is dereferenced only once bytes have come out of it.
        if (const auto bytes = part.decodedData()) VELMO_FUZZ_EXPECT(bytes->size() <= part.data->size());
    } catch (const velmo::GmailDecodingError&) {
    }

    // Never throws: an unreadable envelope is absent.
    if (const auto error = velmo::GmailErrorBody::decode(body)) (void)error->isRateLimited();
    return 0;
}
