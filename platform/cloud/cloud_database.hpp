#pragma once
// A private cloud database as the sync engine sees it: zones, typed records that carry the
// server's change tag, the changes since a token, and saves and deletions answered record by record.
// Calls block (file work): run them on the blocking pool.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace velmo {

// A field's value: text, a 64-bit integer or a finite 64-bit floating-point number.
using CloudValue = std::variant<std::string, std::int64_t, double>;

struct CloudRecord {
    std::string type;
    std::string name;
    std::string zone;
    // The server's change tag of the copy this one was made from; empty for a new record.
    std::string tag;
    // A field set to no value is present without one, so that a save clears it.
    std::map<std::string, std::optional<CloudValue>> fields;

    // The field's value, none when it is missing or has no value.
    [[nodiscard]] const CloudValue* field(const std::string& key) const;
    bool operator==(const CloudRecord&) const = default;
};

// Whether `candidate` is the newer of two versions of one record; the database folds the versions
// of a record that computers wrote at once by it, so it must be a strict order every computer shares.
using CloudRecordOrder = std::function<bool(const CloudRecord& candidate, const CloudRecord& held)>;

// The position each computer's changes were read to.
using CloudChangeToken = std::map<std::string, std::int64_t>;

enum class CloudErrorCode : int {
    serverRecordChanged = 14,  // the expected tag is not the record's newest
    zoneNotFound = 26,
    // Any other code the database may give is kept as its number.
};

struct CloudSaveFailure {
    std::string name;
    CloudErrorCode code = CloudErrorCode::serverRecordChanged;
    // The record as the server holds it, with its tag, when the code is serverRecordChanged.
    std::optional<CloudRecord> serverRecord;
    bool operator==(const CloudSaveFailure&) const = default;
};

struct CloudModifyResult {
    std::vector<CloudRecord> saved;  // with their new tags
    std::vector<std::string> deleted;
    std::vector<CloudSaveFailure> failed;
};

struct CloudFetchResult {
    std::vector<CloudRecord> modifications;
    std::vector<std::string> deletions;  // record names
    CloudChangeToken token;
};

class CloudDatabase {
public:
    virtual ~CloudDatabase() = default;

    // The cloud's identity; another one than before means another account's cloud.
    [[nodiscard]] virtual std::optional<std::string> identity() = 0;
    virtual void saveZone(const std::string& zone) = 0;
    // What other computers changed after the token, each record as it now stands, and the token
    // that reaches past them.
    [[nodiscard]] virtual CloudFetchResult fetchChanges(const CloudChangeToken& token) = 0;
    // Each save succeeds or fails alone: serverRecordChanged when its tag is not the record's, and
    // zoneNotFound while the zone was never saved. Deleting a missing record succeeds.
    [[nodiscard]] virtual CloudModifyResult modify(const std::string& zone, const std::vector<CloudRecord>& saves,
                                                   const std::vector<std::string>& deletes) = 0;
    // Why parts of the cloud could not be read, one line each, for the sync status.
    [[nodiscard]] virtual std::vector<std::string> problems() const { return {}; }
};

}  // namespace velmo
