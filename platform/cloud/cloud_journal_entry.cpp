/*
 * Turns journal entries into JSON text and back. Decoding measures the nesting on the raw bytes,
 * then parses, then checks each value while building the entry. The helpers throw a Refusal at the
 * first bad value, and decoded() catches it and returns its reason, so a caller gets a whole entry
 * or none. Encoding does not check names.
 */
#include "platform/cloud/cloud_journal_entry.hpp"

#include <nlohmann/json.hpp>

#include <cmath>

#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

using nlohmann::json;

// Counted in bytes, not characters: a name of two-byte letters ends at 125 of them.
constexpr std::size_t kLongestName = 250;

}  // namespace

bool jsonNestsWithin(std::string_view bytes, int limit) noexcept {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : bytes) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and brackets inside text are not counted.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '{' || c == '[') {
            // With a limit of 16, the seventeenth open bracket ends the scan. Whether brackets
            // match is left to the parser.
            if (++depth > limit) return false;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return true;
}

namespace {

// Thrown by the helpers below and caught in decoded(). The reasons are fixed literals, so no bytes
// of the entry reach them.
struct Refusal {
    const char* reason;
};

const json& member(const json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end()) throw Refusal{"a key is missing"};
    return *found;
}

std::string safeName(const json& value) {
    if (!value.is_string()) throw Refusal{"a value has the wrong type"};
    const auto& text = value.get_ref<const std::string&>();
    if (!CloudJournalEntry::isSafeName(text)) throw Refusal{"it holds an unsafe name"};
    return text;
}

// A value is an object with one key that names its type, such as {"int64": 5}; null is a cleared
// field.
std::optional<CloudValue> fieldValue(const json& value) {
    if (value.is_null()) return std::nullopt;
    if (!value.is_object() || value.size() != 1) throw Refusal{"a field has the wrong type"};
    const auto only = value.begin();
    const std::string& kind = only.key();
    const json& inner = only.value();
    if (kind == "string" && inner.is_string()) {
        const auto& text = inner.get_ref<const std::string&>();
        if (!isValidUTF8(text)) throw Refusal{"a field is not UTF-8"};
        return CloudValue{text};
    }
    if (kind == "int64" && inner.is_number_integer()) {
        // The library keeps large positive integers as unsigned, and converting
        // 9223372036854775808 to a signed one would give a negative number.
        if (inner.is_number_unsigned() && inner.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
            throw Refusal{"a field has the wrong type"};
        }
        return CloudValue{inner.get<std::int64_t>()};
    }
    // Takes integers too, so {"double": 3} reads as 3.0.
    if (kind == "double" && inner.is_number()) {
        const double number = inner.get<double>();
        if (!std::isfinite(number)) throw Refusal{"a number is not finite"};
        return CloudValue{number};
    }
    throw Refusal{"a field has the wrong type"};
}

// Expects finite numbers: the library writes others as null, which fieldValue() refuses inside a
// "double".
json encodedValue(const std::optional<CloudValue>& value) {
    if (!value) return nullptr;
    if (const auto* text = std::get_if<std::string>(&*value)) return json{{"string", *text}};
    if (const auto* integer = std::get_if<std::int64_t>(&*value)) return json{{"int64", *integer}};
    return json{{"double", std::get<double>(*value)}};
}

}  // namespace

bool CloudJournalEntry::isSafeName(std::string_view name) noexcept {
    if (name.empty() || name.size() > kLongestName || name == "." || name == "..") return false;
    for (const char c : name) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and fail the control
        // character test, refusing names such as "é".
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == '/') return false;
    }
    return isValidUTF8(name);
}

std::string CloudJournalEntry::encoded() const {
    json out = json::object();
    switch (kind) {
    case Kind::zone:
        out["kind"] = "zone";
        out["zone"] = zone;
        break;
    case Kind::save: {
        out["kind"] = "save";
        out["zone"] = zone;
        json fields = json::object();
        // A cleared field is written as null rather than left out, so that readers clear it too.
        for (const auto& [key, value] : record.fields) fields[key] = encodedValue(value);
        out["record"] = json{{"type", record.type}, {"name", record.name}, {"fields", std::move(fields)}};
        break;
    }
    case Kind::remove:
        out["kind"] = "delete";
        out["zone"] = zone;
        out["name"] = name;
        out["seen"] = seen;
        break;
    }
    return out.dump();
}

std::optional<CloudJournalEntry> CloudJournalEntry::decoded(std::string_view bytes, std::string* problem) {
    const auto refuse = [&](const char* reason) -> std::optional<CloudJournalEntry> {
        if (problem != nullptr) *problem = reason;
        return std::nullopt;
    };
    if (!jsonNestsWithin(bytes, kMaxDepth)) return refuse("it is nested too deeply");
    // Parsing without exceptions yields a discarded value on bad syntax.
    const json parsed = json::parse(bytes, nullptr, false);
    if (parsed.is_discarded()) return refuse("it is not JSON");
    if (!parsed.is_object()) return refuse("it is not a journal entry");
    try {
        CloudJournalEntry entry;
        const auto& kind = member(parsed, "kind");
        entry.zone = safeName(member(parsed, "zone"));
        // A kind that is not a string equals none of these and ends in the last branch.
        if (kind == "zone") {
            entry.kind = Kind::zone;
        } else if (kind == "save") {
            entry.kind = Kind::save;
            const auto& record = member(parsed, "record");
            if (!record.is_object()) throw Refusal{"a value has the wrong type"};
            entry.record.type = safeName(member(record, "type"));
            entry.record.name = safeName(member(record, "name"));
            // The zone is stored once, on the entry, and copied into the record here.
            entry.record.zone = entry.zone;
            const auto& fields = member(record, "fields");
            if (!fields.is_object()) throw Refusal{"a value has the wrong type"};
            for (const auto& [key, value] : fields.items()) {
                if (!isSafeName(key)) throw Refusal{"it holds an unsafe name"};
                entry.record.fields.emplace(key, fieldValue(value));
            }
        } else if (kind == "delete") {
            entry.kind = Kind::remove;
            entry.name = safeName(member(parsed, "name"));
            const auto& seen = member(parsed, "seen");
            if (!seen.is_object()) throw Refusal{"a value has the wrong type"};
            for (const auto& [device, position] : seen.items()) {
                if (!isSafeName(device)) throw Refusal{"it holds an unsafe name"};
                if (!position.is_number_integer() || (position.is_number_unsigned() && position.get<std::uint64_t>() > INT64_MAX)) {
                    throw Refusal{"a value has the wrong type"};
                }
                entry.seen.emplace(device, position.get<std::int64_t>());
            }
        } else {
            return refuse("it is not a journal entry");
        }
        return entry;
    } catch (const Refusal& refusal) {
        return refuse(refusal.reason);
    }
}

}  // namespace velmo
