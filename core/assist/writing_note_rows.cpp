/*
 * Reads, writes and deletes the database row that holds one level's note. Each operation finds out
 * which alternative the level holds, and from it picks the record type and the key: account and
 * thread id for a thread, a single id otherwise. On the way in, noteOf turns the text columns into
 * tags and a tone; on the way out, writeNoteRow turns them back into text.
 */
#include "core/assist/writing_note_rows.hpp"

#include <nlohmann/json.hpp>

#include <exception>
#include <variant>

#include "core/assist/detail/assist_log.hpp"
#include "core/store/assist_memory_record.hpp"
#include "core/store/mail_records.hpp"
#include "platform/log/thrown_type_name.hpp"

namespace velmo {
namespace {

// One template serves the three record types because they name these fields alike. It sets the
// fields directly, not through the constructor; the tags are normalised all the same, since
// decodeTags does it.
template <class Record>
WritingNote noteOf(const Record& record) {
    WritingNote note;
    note.brief = record.body;
    if (record.tags) note.tags = decodeTags(*record.tags);
    // A text that is no tone's raw text leaves the tone empty, and the brief and tags are still
    // read.
    if (record.tone) note.tone = fromRaw<WritingTone>(*record.tone);
    note.updatedAt = record.updatedAt;
    return note;
}

// A missing row gives no note at all, whereas a row with a blank body gives a note that is present
// but may be empty.
template <class Record>
std::optional<WritingNote> readRow(Connection& db, const std::vector<SqlValue>& key) {
    const std::optional<Record> record = MailRecords::fetchByKey<Record>(db, key);
    if (!record) return std::nullopt;
    return noteOf(*record);
}

}  // namespace

std::optional<WritingNote> readNoteRow(const WritingNoteLevel& level, Connection& db) {
    if (const auto* thread = std::get_if<WritingNoteLevel::Thread>(&level.value)) {
        return readRow<ThreadMemoryRecord>(db, {thread->accountID, thread->thread});
    }
    if (const auto* space = std::get_if<WritingNoteLevel::Space>(&level.value)) {
        return readRow<SpaceMemoryRecord>(db, {space->spaceID});
    }
    // Only an account is left here. A new alternative in the variant would also arrive at this
    // line, and std::get would throw std::bad_variant_access.
    return readRow<WorkspaceMemoryRecord>(db, {std::get<WritingNoteLevel::Account>(level.value).accountID});
}

void writeNoteRow(const std::string& brief, const std::vector<std::string>& tags, std::optional<WritingTone> tone,
                  Timestamp updatedAt, const WritingNoteLevel& level, Connection& db) {
    // NULL stands for an empty list, while a list that fails to encode is stored as "[]"; noteOf
    // reads both as no tags.
    const std::optional<std::string> tagsText = tags.empty() ? std::nullopt : std::optional(encodeTags(tags));
    const std::optional<std::string> toneText = tone ? std::optional(std::string(rawValue(*tone))) : std::nullopt;
    if (const auto* thread = std::get_if<WritingNoteLevel::Thread>(&level.value)) {
        MailRecords::upsert(db, ThreadMemoryRecord{.accountID = thread->accountID,
                                                   .threadID = thread->thread,
                                                   .body = brief,
                                                   .updatedAt = updatedAt,
                                                   .tags = tagsText,
                                                   .tone = toneText});
    } else if (const auto* space = std::get_if<WritingNoteLevel::Space>(&level.value)) {
        MailRecords::upsert(db, SpaceMemoryRecord{.spaceID = space->spaceID,
                                                  .body = brief,
                                                  .updatedAt = updatedAt,
                                                  .tags = tagsText,
                                                  .tone = toneText});
    } else {
        MailRecords::upsert(db, WorkspaceMemoryRecord{.accountID = std::get<WritingNoteLevel::Account>(level.value).accountID,
                                                      .body = brief,
                                                      .updatedAt = updatedAt,
                                                      .tags = tagsText,
                                                      .tone = toneText});
    }
}

bool deleteNoteRow(const WritingNoteLevel& level, Connection& db) {
    if (const auto* thread = std::get_if<WritingNoteLevel::Thread>(&level.value)) {
        return MailRecords::deleteByKey<ThreadMemoryRecord>(db, {thread->accountID, thread->thread});
    }
    if (const auto* space = std::get_if<WritingNoteLevel::Space>(&level.value)) {
        return MailRecords::deleteByKey<SpaceMemoryRecord>(db, {space->spaceID});
    }
    return MailRecords::deleteByKey<WorkspaceMemoryRecord>(db, {std::get<WritingNoteLevel::Account>(level.value).accountID});
}

std::string encodeTags(const std::vector<std::string>& tags) {
    try {
        return nlohmann::json(tags).dump();
    } catch (const nlohmann::json::exception&) {
        // A tag that is not UTF-8 cannot be written as JSON; the row keeps its other fields.
        detail::assistLog().error("A writing note's tags could not be encoded: %{public}s",
                          std::string_view(thrownTypeName(std::current_exception())));
        return "[]";
    }
}

std::vector<std::string> decodeTags(std::string_view text) {
    // The last argument turns exceptions off: text that is not JSON gives a discarded value, which
    // is no array and so ends at the next check.
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_array()) return {};
    std::vector<std::string> tags;
    for (const nlohmann::json& element : json) {
        // One element of another type drops the whole list: ["a", 1] gives no tags, not "a".
        if (!element.is_string()) return {};
        tags.push_back(element.get<std::string>());
    }
    // Normalised on reading too, so a row holding ["Tag", "tag"] gives just "tag".
    return WritingNote::normalizedTags(tags);
}

}  // namespace velmo
