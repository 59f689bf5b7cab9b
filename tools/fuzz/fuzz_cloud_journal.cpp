// The folder cloud's readers of what other computers write: a journal entry, whose decoded form
// encodes to bytes that decode the same and whose names are all safe, and the sync engine's kept
// state, which reads back from its own encoding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/cloud/cloud_journal_entry.hpp"
#include "platform/cloud/cloud_sync_state.hpp"
#include "platform/text/utf8_text.hpp"
#include "tools/fuzz/fuzz_contract.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = velmo::fuzz::text(data, size);
    std::string problem;
    if (const auto entry = velmo::CloudJournalEntry::decoded(text, &problem)) {
        const std::string encoded = entry->encoded();
        VELMO_FUZZ_EXPECT(velmo::isValidUTF8(encoded));
        VELMO_FUZZ_EXPECT(velmo::CloudJournalEntry::decoded(encoded) == entry);
        VELMO_FUZZ_EXPECT(velmo::CloudJournalEntry::isSafeName(entry->zone));
        if (entry->kind == velmo::CloudJournalEntry::Kind::save) {
            VELMO_FUZZ_EXPECT(velmo::CloudJournalEntry::isSafeName(entry->record.name));
        }
    } else {
        VELMO_FUZZ_EXPECT(!problem.empty());
    }
    if (const auto state = velmo::CloudSyncState::decoded(text)) {
        VELMO_FUZZ_EXPECT(velmo::CloudSyncState::decoded(state->encoded()) == state);
    }
    return 0;
}
