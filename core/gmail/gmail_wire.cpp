/*
 * Turns the JSON text of Gmail answers into plain record structs, or throws a GmailDecodingError
 * that names the first bad value. decodeGmailRecord parses the text and hands it to
 * decodeGmailValue, which calls the `read` overload for the record's type. A record with fields
 * wraps its JSON object in Fields, and Fields calls `read` again for the C++ type of each field,
 * so lists and nested records recurse through the same overloads while the path grows. A
 * per-thread depth count bounds the recursion through nested message parts.
 */
#include "core/gmail/gmail_wire.hpp"

#include <cmath>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/gmail/gmail_base64url.hpp"
#include "platform/text/decimal_integer.hpp"

namespace velmo {
namespace {

using nlohmann::json;
using GmailWireKind = GmailDecodingError::Kind;

// The top of an answer has an empty path, so its keys get no leading dot: "historyId" stays
// "historyId", while "messages[1]" and "internalDate" give "messages[1].internalDate".
std::string childPath(const std::string& path, std::string_view key) {
    if (path.empty()) return std::string(key);
    std::string child = path;
    child += '.';
    child += key;
    return child;
}

std::string elementPath(const std::string& path, std::size_t index) {
    return path + "[" + std::to_string(index) + "]";
}

// The found type is named by nlohmann, as in "Expected Int64 but found string". Because this never
// returns, a reader can go on after the call as if the type were right.
[[noreturn]] void typeMismatch(const std::string& path, std::string_view expected, const json& found) {
    throw GmailDecodingError(GmailWireKind::typeMismatch, path,
                             "Expected " + std::string(expected) + " but found " + found.type_name());
}

// Used for fractions and for numbers out of range alike: 42.5 gives "Parsed JSON number 42.5 does
// not fit in Int64". The kind is dataCorrupted because the JSON type is right and only the value
// cannot be held.
[[noreturn]] void doesNotFit(const std::string& path, const json& number) {
    throw GmailDecodingError(GmailWireKind::dataCorrupted, path, "Parsed JSON number " + number.dump() + " does not fit in Int64");
}

// Every reader takes the value and the path that names it, so that an error can say where.
// They are declared before the templates that call them because records nest in each other.
void read(const json& value, const std::string& path, std::string& out);
// The exact type of `out` picks the overload, since a non-const reference binds to no other type.
// Strings, integers and booleans bring no argument-dependent lookup into this namespace, so a
// template finds their readers only when they are declared above it.
void read(const json& value, const std::string& path, std::int64_t& out);
void read(const json& value, const std::string& path, bool& out);
void read(const json& value, const std::string& path, GmailProfile& out);
void read(const json& value, const std::string& path, GmailLabel& out);
void read(const json& value, const std::string& path, GmailLabelList& out);
void read(const json& value, const std::string& path, GmailHeader& out);
void read(const json& value, const std::string& path, GmailPartBody& out);
void read(const json& value, const std::string& path, GmailMessagePart& out);
void read(const json& value, const std::string& path, GmailMessage& out);
void read(const json& value, const std::string& path, GmailThread& out);
void read(const json& value, const std::string& path, GmailThreadRef& out);
void read(const json& value, const std::string& path, GmailThreadPage& out);
void read(const json& value, const std::string& path, GmailMessageRef& out);
void read(const json& value, const std::string& path, GmailMessagePage& out);
void read(const json& value, const std::string& path, GmailHistoryMessage& out);
void read(const json& value, const std::string& path, GmailHistoryLabelChange& out);
void read(const json& value, const std::string& path, GmailHistoryRecord& out);
void read(const json& value, const std::string& path, GmailHistoryPage& out);
void read(const json& value, const std::string& path, GmailWatchResponse& out);
void read(const json& value, const std::string& path, GmailAttachmentBody& out);
void read(const json& value, const std::string& path, GmailSendAs& out);
void read(const json& value, const std::string& path, GmailSendAsList& out);
void read(const json& value, const std::string& path, GmailEmpty& out);

// A null element fails instead of being skipped, so a decoded list has as many entries as the JSON
// array and an index in an error path fits both. An empty array gives an empty vector.
template <class T>
void read(const json& value, const std::string& path, std::vector<T>& out) {
    if (!value.is_array()) typeMismatch(path, "Array", value);
    out.clear();
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const json& element = value[i];
        if (element.is_null()) {
            throw GmailDecodingError(GmailWireKind::valueNotFound, elementPath(path, i), "Expected a value but found null");
        }
        T decoded{};
        read(element, elementPath(path, i), decoded);
        out.push_back(std::move(decoded));
    }
}

// The keyed fields of one JSON object, read in the record's declared order.
class Fields {
public:
    // Keeps references to both arguments, so the JSON value and the path string must outlive this
    // object. The check lets `find` rely on having an object; null, text or an array fails here
    // with the path of the value itself.
    Fields(const json& value, const std::string& path) : object_(value), path_(path) {
        if (!value.is_object()) typeMismatch(path, "Object", value);
    }

    // Tells a missing key from one that is present but null; a value of the wrong type fails
    // inside `read`. The first failure throws, so the order of calls in a record's reader decides
    // which of several missing keys is reported.
    template <class T>
    void required(std::string_view key, T& out) const {
        const json* member = find(key);
        if (member == nullptr) {
            throw GmailDecodingError(GmailWireKind::keyNotFound, childPath(path_, key), "No value for key " + std::string(key));
        }
        if (member->is_null()) {
            throw GmailDecodingError(GmailWireKind::valueNotFound, childPath(path_, key), "Expected a value but found null");
        }
        read(*member, childPath(path_, key), out);
    }

    // Missing and null both clear `out`, but a value that is present must have the right type, so
    // a bad one never passes as absent. Decoding goes into a local first, which leaves `out`
    // untouched if a nested read throws.
    template <class T>
    void optional(std::string_view key, std::optional<T>& out) const {
        const json* member = find(key);
        if (member == nullptr || member->is_null()) {
            out.reset();
            return;
        }
        T decoded{};
        read(*member, childPath(path_, key), decoded);
        out = std::move(decoded);
    }

    void int64TextOrNumber(std::string_view key, std::optional<std::int64_t>& out) const;

private:
    // The pointer leads into the parsed object and is null only for a missing key, so callers can
    // still see a JSON null as a value of its own.
    const json* find(std::string_view key) const {
        const auto found = object_.find(key);
        return found == object_.end() ? nullptr : &*found;
    }

    const json& object_;
    const std::string& path_;
};

// Text goes to decimalInteger, and no result becomes the error: "1700000000123" gives that number,
// "soon" throws. A missing key, null, a JSON number or any other type goes through `optional`, so
// range errors and type errors for those come from the Int64 reader.
void Fields::int64TextOrNumber(std::string_view key, std::optional<std::int64_t>& out) const {
    const json* member = find(key);
    if (member != nullptr && member->is_string()) {
        out = decimalInteger(member->get_ref<const std::string&>());
        if (!out) throw GmailDecodingError(GmailWireKind::dataCorrupted, childPath(path_, key), "Not a 64 bit integer");
        return;
    }
    optional(key, out);
}

void read(const json& value, const std::string& path, std::string& out) {
    // Tested first because get_ref on another type throws nlohmann's own exception, which has no
    // path and is not a GmailDecodingError.
    if (!value.is_string()) typeMismatch(path, "String", value);
    out = value.get_ref<const std::string&>();
}

// A JSON number whose value is a whole number in the signed 64-bit range, however it is
// written; nlohmann's own conversion would truncate 42.5 or wrap a large unsigned value.
void read(const json& value, const std::string& path, std::int64_t& out) {
    // is_number_integer also holds for unsigned values, so these are kept out here and get their
    // own range check. The parser stores integers without a minus sign as unsigned: -1 comes this
    // way, 2048 takes the next branch.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        out = value.get<std::int64_t>();
    } else if (value.is_number_unsigned()) {
        const auto unsignedValue = value.get<std::uint64_t>();
        // 9223372036854775807 passes and 9223372036854775808 throws. Without the test the cast
        // below would turn the larger one into a negative number.
        if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) doesNotFit(path, value);
        out = static_cast<std::int64_t>(unsignedValue);
    } else if (value.is_number_float()) {
        const double number = value.get<double>();
        // Int64 runs from -2^63 to 2^63 - 1, so the lower bound is allowed and the upper one is
        // not. 42.0 and 4e2 pass as 42 and 400, 42.5 fails the trunc test and 1e300 the range. The
        // tests must come before the cast, which is undefined for a value out of range.
        constexpr double kLimit = 9223372036854775808.0;  // 2^63, exact as a double
        if (!std::isfinite(number) || std::trunc(number) != number || number < -kLimit || number >= kLimit) {
            doesNotFit(path, value);
        }
        out = static_cast<std::int64_t>(number);
    } else {
        typeMismatch(path, "Int64", value);
    }
}

void read(const json& value, const std::string& path, bool& out) {
    if (!value.is_boolean()) typeMismatch(path, "Bool", value);
    out = value.get<bool>();
}

// The totals may be missing, the address and history id may not. When both required keys are
// missing, the error names emailAddress, as it is read first.
void read(const json& value, const std::string& path, GmailProfile& out) {
    const Fields fields(value, path);
    fields.required("emailAddress", out.emailAddress);
    fields.optional("messagesTotal", out.messagesTotal);
    fields.optional("threadsTotal", out.threadsTotal);
    fields.required("historyId", out.historyId);
}

void read(const json& value, const std::string& path, GmailLabel& out) {
    const Fields fields(value, path);
    fields.required("id", out.id);
    fields.required("name", out.name);
    fields.optional("type", out.type);
    fields.optional("messageListVisibility", out.messageListVisibility);
    fields.optional("labelListVisibility", out.labelListVisibility);
    fields.optional("threadsTotal", out.threadsTotal);
}

void read(const json& value, const std::string& path, GmailLabelList& out) {
    const Fields fields(value, path);
    fields.optional("labels", out.labels);
}

void read(const json& value, const std::string& path, GmailHeader& out) {
    const Fields fields(value, path);
    fields.required("name", out.name);
    fields.required("value", out.value);
}

void read(const json& value, const std::string& path, GmailPartBody& out) {
    const Fields fields(value, path);
    fields.optional("attachmentId", out.attachmentId);
    fields.optional("size", out.size);
    // Stays text here, so data that is not base64url does not fail the answer; it shows only when
    // decodedData is called.
    fields.optional("data", out.data);
}

// A hostile mail can nest parts thousands of levels deep; reading them all would overflow the
// stack at every sync. Parts below this level (the payload is level 1) are left out, as the
// body extraction leaves them out too.
constexpr int kMaximumPartDepth = 64;
// Counts the levels above the part being read on this thread: 0 for a payload, 63 for a part at
// level 64. Being thread-local, it keeps answers decoded at the same time on different threads
// from counting each other's levels.
thread_local int partDepth = 0;

void read(const json& value, const std::string& path, GmailMessagePart& out) {
    const Fields fields(value, path);
    fields.optional("partId", out.partId);
    fields.optional("mimeType", out.mimeType);
    fields.optional("filename", out.filename);
    fields.optional("headers", out.headers);
    fields.optional("body", out.body);
    // At level 64 the sum 63 + 1 reaches the limit. That part keeps its own fields, but `parts`
    // becomes absent without a look at the JSON, so a malformed value further down does not fail
    // the answer.
    if (partDepth + 1 >= kMaximumPartDepth) {
        out.parts.reset();
        return;
    }
    ++partDepth;
    // The destructor takes the level back on a normal return and also when a nested read throws.
    // Without it, one failed answer would leave the count raised and later answers on this thread
    // would be cut off too early.
    struct LeaveLevel {
        ~LeaveLevel() { --partDepth; }
    } leaveLevel;
    fields.optional("parts", out.parts);
}

void read(const json& value, const std::string& path, GmailMessage& out) {
    const Fields fields(value, path);
    fields.required("id", out.id);
    fields.optional("threadId", out.threadId);
    fields.optional("labelIds", out.labelIds);
    fields.optional("snippet", out.snippet);
    fields.optional("historyId", out.historyId);
    // Takes decimal text or a number, unlike sizeEstimate below, where "12" in quotes is a type
    // mismatch.
    fields.int64TextOrNumber("internalDate", out.internalDate);
    fields.optional("sizeEstimate", out.sizeEstimate);
    fields.optional("payload", out.payload);
    fields.optional("raw", out.raw);
}

void read(const json& value, const std::string& path, GmailThread& out) {
    const Fields fields(value, path);
    fields.required("id", out.id);
    fields.optional("historyId", out.historyId);
    fields.optional("snippet", out.snippet);
    fields.optional("messages", out.messages);
}

void read(const json& value, const std::string& path, GmailThreadRef& out) {
    const Fields fields(value, path);
    fields.required("id", out.id);
    fields.optional("snippet", out.snippet);
    fields.optional("historyId", out.historyId);
}

void read(const json& value, const std::string& path, GmailThreadPage& out) {
    const Fields fields(value, path);
    fields.optional("threads", out.threads);
    fields.optional("nextPageToken", out.nextPageToken);
    fields.optional("resultSizeEstimate", out.resultSizeEstimate);
}

void read(const json& value, const std::string& path, GmailMessageRef& out) {
    const Fields fields(value, path);
    fields.required("id", out.id);
    fields.optional("threadId", out.threadId);
    fields.optional("labelIds", out.labelIds);
}

void read(const json& value, const std::string& path, GmailMessagePage& out) {
    const Fields fields(value, path);
    fields.optional("messages", out.messages);
    fields.optional("nextPageToken", out.nextPageToken);
    fields.optional("resultSizeEstimate", out.resultSizeEstimate);
}

// The nested reference has a required id of its own, so an empty "message" object fails with the
// path "message.id".
void read(const json& value, const std::string& path, GmailHistoryMessage& out) {
    const Fields fields(value, path);
    fields.required("message", out.message);
}

void read(const json& value, const std::string& path, GmailHistoryLabelChange& out) {
    const Fields fields(value, path);
    fields.required("message", out.message);
    fields.optional("labelIds", out.labelIds);
}

// The lists are independent of each other: a record with nothing but its id decodes, and each list
// is then absent.
void read(const json& value, const std::string& path, GmailHistoryRecord& out) {
    const Fields fields(value, path);
    fields.required("id", out.id);
    fields.optional("messagesAdded", out.messagesAdded);
    fields.optional("messagesDeleted", out.messagesDeleted);
    fields.optional("labelsAdded", out.labelsAdded);
    fields.optional("labelsRemoved", out.labelsRemoved);
}

void read(const json& value, const std::string& path, GmailHistoryPage& out) {
    const Fields fields(value, path);
    fields.optional("history", out.history);
    fields.optional("nextPageToken", out.nextPageToken);
    fields.optional("historyId", out.historyId);
}

void read(const json& value, const std::string& path, GmailWatchResponse& out) {
    const Fields fields(value, path);
    fields.optional("historyId", out.historyId);
    fields.int64TextOrNumber("expiration", out.expiration);
}

void read(const json& value, const std::string& path, GmailAttachmentBody& out) {
    const Fields fields(value, path);
    fields.optional("size", out.size);
    fields.optional("data", out.data);
}

void read(const json& value, const std::string& path, GmailSendAs& out) {
    const Fields fields(value, path);
    fields.required("sendAsEmail", out.sendAsEmail);
    fields.optional("displayName", out.displayName);
    fields.optional("signature", out.signature);
    // A missing key stays absent, which equality tells apart from false, while isVerified treats
    // both alike.
    fields.optional("isPrimary", out.isPrimary);
    fields.optional("isDefault", out.isDefault);
    fields.optional("replyToAddress", out.replyToAddress);
    fields.optional("verificationStatus", out.verificationStatus);
}

void read(const json& value, const std::string& path, GmailSendAsList& out) {
    const Fields fields(value, path);
    fields.optional("sendAs", out.sendAs);
}

// Does not look at the value, so null, an array or text will do. A body that comes through
// decodeGmailRecord must still be valid JSON, since it is parsed before this call.
void read(const json&, const std::string&, GmailEmpty&) {}

// Folds A to Z only and ignores the locale, so bytes of non-ASCII text must match exactly. The
// size test also keeps b[i] within its text.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Returns the decoder's result as it is, so a caller cannot tell missing data from text the
// decoder refused.
std::optional<std::string> decodedBase64URL(const std::optional<std::string>& data) {
    if (!data) return std::nullopt;
    return GmailBase64URL::decode(*data);
}

}  // namespace

// what() reads like "No value for key name at labels[1].name". The base class is initialised
// before the members, so the message is built while both strings still hold their text, and only
// then are they moved.
GmailDecodingError::GmailDecodingError(GmailWireKind kind, std::string codingPath, std::string description)
    : std::runtime_error(description + (codingPath.empty() ? std::string() : " at " + codingPath)),
      kind_(kind),
      codingPath_(std::move(codingPath)),
      description_(std::move(description)) {}

std::optional<std::string> GmailPartBody::decodedData() const { return decodedBase64URL(data); }

std::optional<std::string> GmailAttachmentBody::decodedData() const { return decodedBase64URL(data); }

// Returns a copy that stays valid after the part is gone. A part without a header list and a list
// without a match give the same empty result.
std::optional<std::string> GmailMessagePart::header(std::string_view name) const {
    if (!headers) return std::nullopt;
    for (const auto& entry : *headers) {
        if (equalsIgnoringAsciiCase(entry.name, name)) return entry.value;
    }
    return std::nullopt;
}

// The empty path makes error paths relative to this value, and the temporary string lives until
// `read` returns, as Fields needs. If reading throws, the half-filled record is dropped.
template <class Record>
Record decodeGmailValue(const nlohmann::json& value) {
    Record record{};
    read(value, std::string(), record);
    return record;
}

template <class Record>
Record decodeGmailRecord(std::string_view body) {
    // With `false` as the last argument the parser returns a discarded value instead of throwing
    // its own exception, so bad text also leaves here as a GmailDecodingError. An empty body
    // counts as bad text.
    const json value = json::parse(body, nullptr, false);
    if (value.is_discarded()) {
        throw GmailDecodingError(GmailWireKind::dataCorrupted, std::string(), "The given data was not valid JSON");
    }
    return decodeGmailValue<Record>(value);
}

std::optional<std::int64_t> decodeInt64StringIfPresent(const nlohmann::json& object, std::string_view key) {
    // Needs a name because Fields refers to it after its constructor ends; a temporary would be
    // gone before the lookup.
    const std::string root;
    const Fields fields(object, root);
    std::optional<std::int64_t> value;
    fields.int64TextOrNumber(key, value);
    return value;
}

namespace {
// Has no general definition, so gmailRecordName compiles only for types that the macro below has
// given a name.
template <class Record>
struct RecordName;
}  // namespace

template <class Record>
std::string_view gmailRecordName() noexcept {
    return RecordName<Record>::value;
}

// Turns the macro argument into the record's name and instantiates the public templates for it.
// Their bodies stand in this source file, so other sources can link only to instantiations made
// here. The specialisation has to come before the gmailRecordName instantiation that uses it.
#define VELMO_GMAIL_RECORD(Record)                                          \
    namespace {                                                             \
    template <>                                                             \
    struct RecordName<Record> {                                             \
        static constexpr std::string_view value = #Record;                  \
    };                                                                      \
    }                                                                       \
    template Record decodeGmailValue<Record>(const nlohmann::json& value);  \
    template Record decodeGmailRecord<Record>(std::string_view body);       \
    template std::string_view gmailRecordName<Record>() noexcept;

// A new record needs a `read` declaration near the top, a definition, and a line here. Without the
// line, callers in other sources compile but do not link.
VELMO_GMAIL_RECORD(GmailProfile)
VELMO_GMAIL_RECORD(GmailLabel)
VELMO_GMAIL_RECORD(GmailLabelList)
VELMO_GMAIL_RECORD(GmailHeader)
VELMO_GMAIL_RECORD(GmailPartBody)
VELMO_GMAIL_RECORD(GmailMessagePart)
VELMO_GMAIL_RECORD(GmailMessage)
VELMO_GMAIL_RECORD(GmailThread)
VELMO_GMAIL_RECORD(GmailThreadRef)
VELMO_GMAIL_RECORD(GmailThreadPage)
VELMO_GMAIL_RECORD(GmailMessageRef)
VELMO_GMAIL_RECORD(GmailMessagePage)
VELMO_GMAIL_RECORD(GmailHistoryMessage)
VELMO_GMAIL_RECORD(GmailHistoryLabelChange)
VELMO_GMAIL_RECORD(GmailHistoryRecord)
VELMO_GMAIL_RECORD(GmailHistoryPage)
VELMO_GMAIL_RECORD(GmailWatchResponse)
VELMO_GMAIL_RECORD(GmailAttachmentBody)
VELMO_GMAIL_RECORD(GmailSendAs)
VELMO_GMAIL_RECORD(GmailSendAsList)
VELMO_GMAIL_RECORD(GmailEmpty)

#undef VELMO_GMAIL_RECORD

}  // namespace velmo
