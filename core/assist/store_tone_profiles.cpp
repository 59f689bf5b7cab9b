/*
 * Keeps one tone profile per account, in a row keyed by the account id. A save with a sample count
 * records a new learning, a save without one is an edit that carries the earlier learning over,
 * and a blank text deletes the row. The work runs in lambdas handed to the store; they refer to
 * the coroutine's own variables, which last because each access is awaited before the coroutine
 * ends.
 */
#include "core/assist/store_tone_profiles.hpp"

#include <utility>

#include "core/store/mail_records.hpp"
#include "core/store/tone_profile_record.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {

StoreToneProfiles::StoreToneProfiles(Store store, Clock clock) : store_(std::move(store)), clock_(std::move(clock)) {}

asio::awaitable<std::optional<ToneProfile>> StoreToneProfiles::profile(std::string accountID) {
    auto read = [&accountID](Connection& db) -> std::optional<ToneProfile> {
        const std::optional<ToneProfileRecord> record = MailRecords::fetchByKey<ToneProfileRecord>(db, {accountID});
        if (!record) return std::nullopt;
        return ToneProfile::fromRecord(*record);
    };
    co_return co_await store_.read(read);
}

asio::awaitable<void> StoreToneProfiles::save(std::string text, std::string accountID,
                                              std::optional<std::int64_t> sampleCount) {
    // Trimmed before the test for empty, so a text of only blanks and line breaks counts as empty.
    const std::string body(trimWhitespaceAndNewlines(text));
    // Taken once, so learnedAt and updatedAt of a learning are equal.
    const Timestamp now = Timestamp::fromDate(clock_());
    auto save = [&body, &accountID, sampleCount, now](Connection& db) {
        if (body.empty()) {
            (void)MailRecords::deleteByKey<ToneProfileRecord>(db, {accountID});
            return;
        }
        ToneProfileRecord record{.accountID = accountID, .body = body, .updatedAt = now};
        // Tests whether a count was given, not its value: a count of 0 is a learning too.
        if (sampleCount) {
            record.learnedAt = now;
            record.sampleCount = *sampleCount;
        } else if (const auto kept = MailRecords::fetchByKey<ToneProfileRecord>(db, {accountID})) {
            record.learnedAt = kept->learnedAt;
            record.sampleCount = kept->sampleCount;
        }
        MailRecords::upsert(db, record);
    };
    co_await store_.write(save);
}

asio::awaitable<void> StoreToneProfiles::deleteProfile(std::string accountID) {
    auto remove = [&accountID](Connection& db) { (void)MailRecords::deleteByKey<ToneProfileRecord>(db, {accountID}); };
    co_await store_.write(remove);
}

}  // namespace velmo
