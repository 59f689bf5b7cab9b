// Settings sync's readers of what other devices write: a synced document's cloud form, the
// space and snooze payloads of its entries, and a device's file in the sync folder, read through
// a real folder store over a scratch folder.
#include <asio/io_context.hpp>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "core/settingssync/directory_key_value_file.hpp"
#include "core/settingssync/directory_key_value_store.hpp"
#include "core/settingssync/snooze_payload.hpp"
#include "core/settingssync/space_payload.hpp"
#include "core/settingssync/sync_document.hpp"
#include "platform/async/clock.hpp"
#include "tools/fuzz/fuzz_contract.hpp"
#include "tools/fuzz/fuzz_scratch.hpp"

namespace {

void fuzzSyncDocument(std::string_view bytes) {
    if (const auto wire = velmo::SyncDocument::Wire::decoded(bytes)) {
        // One encoder: what was read encodes to bytes that read back the same, and encode alike.
        const std::string encoded = wire->encoded();
        VELMO_FUZZ_EXPECT(velmo::isValidUTF8(encoded));
        const auto again = velmo::SyncDocument::Wire::decoded(encoded);
        VELMO_FUZZ_EXPECT(again && *again == *wire && again->encoded() == encoded);
    }
    if (const auto document = velmo::SyncDocument::fromCloudData(bytes)) {
        VELMO_FUZZ_EXPECT(velmo::SyncDocument::fromCloudData(document->cloudData(velmo::SyncDocumentPolicy::standard)) ==
                          velmo::SyncDocument{velmo::SyncDocumentPolicy::standard.trim(document->entries)});
        VELMO_FUZZ_EXPECT(velmo::SyncDocument::fromKeyed(document->keyed()) == document);
        VELMO_FUZZ_EXPECT(document->merging(*document) == *document);
    }
}

// A payload read encodes to valid UTF-8 that reads back to the same bytes; an empty colour is
// left out, so the bytes, not the values, are what must agree.
template <class Payload>
void fuzzSyncPayload(std::string_view bytes) {
    const auto payload = Payload::decoded(bytes);
    if (!payload) return;
    const std::string encoded = payload->encoded();
    VELMO_FUZZ_EXPECT(velmo::isValidUTF8(encoded));
    const auto again = Payload::decoded(encoded);
    VELMO_FUZZ_EXPECT(again && again->encoded() == encoded);
}

void fuzzFolderStoreFile(std::string_view bytes) {
    if (const auto file = velmo::DirectoryKeyValueFile::decoded(bytes)) {
        VELMO_FUZZ_EXPECT(velmo::DirectoryKeyValueFile::decoded(file->encoded()) == file);
    }
    static asio::io_context context;
    static const auto store = velmo::DirectoryKeyValueStore::open({.folder = velmo::fuzz::scratchFolder(),
                                                                   .device = "fuzz-self",
                                                                   .now = velmo::systemClock(),
                                                                   .sleep = velmo::systemSleep(),
                                                                   .watcher = nullptr,
                                                                   .executor = context.get_executor()});
    VELMO_FUZZ_EXPECT(store != nullptr);
    static bool seeded = false;
    if (!seeded) {
        store->set(std::string("own"), "velmo.v1.spaces");
        seeded = true;
    }
    const auto key = velmo::fuzz::scratchFolder() / "velmo-cloud" / "v1" / "kv" / "velmo.v1.spaces";
    velmo::fuzz::writeFile(key / "fuzz-peer.json", bytes);
    store->rescan();
    // Whatever the other device's file holds, the key reads its value or ours, never anything else.
    const auto file = velmo::DirectoryKeyValueFile::decoded(bytes);
    const auto value = store->data("velmo.v1.spaces");
    VELMO_FUZZ_EXPECT(value == "own" || (file && file->device == "fuzz-peer" && value == file->value));
    VELMO_FUZZ_EXPECT(velmo::DirectoryKeyValueFile::decoded(velmo::fuzz::readFile(key / "fuzz-self.json"))->value == "own");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto bytes = velmo::fuzz::text(data, size);
    fuzzSyncDocument(bytes);
    fuzzSyncPayload<velmo::SpacePayload>(bytes);
    fuzzSyncPayload<velmo::SnoozePayload>(bytes);
    fuzzFolderStoreFile(bytes);
    return 0;
}
