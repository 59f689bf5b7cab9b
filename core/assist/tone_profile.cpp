/*
 * Copies a stored record into a ToneProfile; its `body` becomes `text` as it stands, so it must
 * already be trimmed and not empty.
 */
#include "core/assist/tone_profile.hpp"

#include "core/store/tone_profile_record.hpp"

namespace velmo {

ToneProfile ToneProfile::fromRecord(const ToneProfileRecord& record) {
    return ToneProfile{.accountID = record.accountID,
                       .text = record.body,
                       .learnedAt = record.learnedAt,
                       .sampleCount = record.sampleCount,
                       .updatedAt = record.updatedAt};
}

}  // namespace velmo
