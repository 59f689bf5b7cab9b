/*
 * Gives each case of the error a fixed sentence, which the constructor hands to std::runtime_error
 * as the text of what().
 */
#include "core/sync/sync_source_error.hpp"

namespace velmo {
namespace {

const char* syncSourceErrorSentence(SyncSourceError::Case which) {
    switch (which) {
    case SyncSourceError::Case::changesExpired:
        return "The mailbox no longer lists changes from this point; it has to be read again.";
    case SyncSourceError::Case::cursorExpired:
        return "The mailbox no longer accepts this listing's page cursor; the listing has to start over.";
    }
    // Reached only by a value outside the enum.
    return "";
}

}  // namespace

SyncSourceError::SyncSourceError(Case which) : std::runtime_error(syncSourceErrorSentence(which)), which_(which) {}

}  // namespace velmo
