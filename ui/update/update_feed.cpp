/*
 * Turns the signed feed's bytes into checked values and decides which version is newest. A caller
 * passes the raw feed and its signature to verifyFeedSignature first and then hands the same bytes
 * to parse, which checks no signature itself. Parsing yields a whole feed or throws, so one bad
 * item refuses the entire list. The ranking in newest rests on compareVersions, while
 * isDottedVersion guards the versions read here and the folder name used at installation.
 */
#include "ui/update/update_feed.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>

#include "platform/encoding/base64.hpp"
#include "platform/hash/ed25519.hpp"
#include "ui/update/update_error.hpp"

namespace velmo {
namespace {

[[noreturn]] void unreadable(const std::string& why) {
    throw UpdateError(UpdateError::Code::feedUnreadable, "The update feed is not readable: " + why + ".");
}

std::string_view withoutBlanks(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// The returned reference points into `item`, so the JSON must outlive it; readItem copies the text
// at once. `longest` counts bytes, not characters.
const std::string& textField(const nlohmann::json& item, const char* name, std::size_t longest) {
    const auto found = item.find(name);
    if (found == item.end() || !found->is_string()) unreadable(std::string("an item has no \"") + name + "\" text");
    const auto& text = found->get_ref<const std::string&>();
    if (text.empty() || text.size() > longest) unreadable(std::string("an item's \"") + name + "\" is empty or too long");
    return text;
}

UpdateFeedItem readItem(const nlohmann::json& item) {
    if (!item.is_object()) unreadable("an item is not an object");
    UpdateFeedItem read;
    read.version = textField(item, "version", 64);
    if (!isDottedVersion(read.version)) unreadable("an item's version is not dotted numbers");
    read.displayVersion = textField(item, "displayVersion", 64);
    read.url = textField(item, "url", 2048);
    const auto length = item.find("length");
    // The JSON library stores a whole number as unsigned only when it has no minus, so -4 and 1.5
    // fail the type test before any conversion. The limit itself is allowed: 1073741824 passes,
    // 1073741825 does not.
    if (length == item.end() || !length->is_number_unsigned() || length->get<std::uint64_t>() == 0 ||
        length->get<std::uint64_t>() > UpdateFeed::kLongestArchive) {
        unreadable("an item's length is not a whole number of bytes within 1 GiB");
    }
    read.length = length->get<std::uint64_t>();
    std::string digest = textField(item, "sha256", 64);
    // Folding to lower case gives each digest one spelling, so items that differ only in its case
    // compare equal. Letters past F stay as they are and fail the test below.
    std::transform(digest.begin(), digest.end(), digest.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'F' ? c + 32 : c); });
    if (digest.size() != 64 || !std::all_of(digest.begin(), digest.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        })) {
        unreadable("an item's sha256 is not 64 hexadecimal digits");
    }
    read.sha256 = std::move(digest);
    return read;
}

}  // namespace

UpdateFeed UpdateFeed::parse(std::string_view json) {
    // Read only once its signature held, so these are the publisher's own bytes.
    const nlohmann::json root = nlohmann::json::parse(json, nullptr, false);
    // With exceptions turned off in the parse call, broken JSON arrives as a discarded value and
    // has to be caught here.
    if (root.is_discarded() || !root.is_object()) unreadable("it is not a JSON object");
    UpdateFeed feed;
    const auto serial = root.find("serial");
    // A number past the signed range, such as 9223372036854775808, turns negative in the
    // conversion and is refused as well.
    if (serial == root.end() || !serial->is_number_integer() || serial->get<std::int64_t>() < 0) {
        unreadable("its serial is not a whole number");
    }
    feed.serial = serial->get<std::int64_t>();
    const auto items = root.find("items");
    if (items == root.end() || !items->is_array()) unreadable("it has no list of items");
    if (items->size() > 1000) unreadable("it lists more than 1,000 items");
    for (const auto& item : *items) feed.items.push_back(readItem(item));
    return feed;
}

// The pointer leads into `items`, so it lasts only while the feed lives and its list is unchanged.
const UpdateFeedItem* UpdateFeed::newest() const {
    const UpdateFeedItem* best = nullptr;
    for (const auto& item : items) {
        // Strictly greater keeps the earlier of two equal versions: with 1.4 listed before 1.4.0,
        // 1.4 stays.
        if (!best || compareVersions(item.version, best->version) > 0) best = &item;
    }
    return best;
}

bool isDottedVersion(std::string_view version) {
    if (version.empty() || version.size() > 64) return false;
    // True once the current part has a digit. In "1..2" the second dot finds it false, and in "1."
    // the end does, so empty parts are refused.
    bool partHasDigit = false;
    for (const char c : version) {
        if (c == '.') {
            if (!partHasDigit) return false;
            partHasDigit = false;
        } else if (c >= '0' && c <= '9') {
            partHasDigit = true;
        } else {
            return false;
        }
    }
    return partHasDigit;
}

int compareVersions(std::string_view one, std::string_view other) {
    const auto nextPart = [](std::string_view& text) -> std::uint64_t {
        const std::size_t dot = text.find('.');
        const std::string_view part = text.substr(0, dot);
        text = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
        std::uint64_t value = 0;
        // An exhausted version yields an empty part, which from_chars rejects, hence 0. So does a
        // part with a tail, such as "4-beta", or one too large for 64 bits.
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        return error == std::errc{} && end == part.data() + part.size() ? value : 0;
    };
    while (!one.empty() || !other.empty()) {
        const std::uint64_t a = nextPart(one);
        const std::uint64_t b = nextPart(other);
        if (a != b) return a < b ? -1 : 1;
    }
    return 0;
}

std::optional<UpdatePublicKey> decodeUpdatePublicKey(std::string_view base64) {
    const auto bytes = Base64::decodeStrict(withoutBlanks(base64));
    // The size must be settled before the copy, which writes every decoded byte into a fixed
    // array.
    if (!bytes || bytes->size() != kEd25519PublicKeySize) return std::nullopt;
    UpdatePublicKey key{};
    std::copy(bytes->begin(), bytes->end(), key.begin());
    return key;
}

void verifyFeedSignature(const UpdatePublicKey& key, std::string_view feed, std::string_view signatureText) {
    const auto signature = Base64::decodeStrict(withoutBlanks(signatureText));
    // Text that is not base64 leaves no bytes to point at; the test below then stops before it
    // touches the signature, and throws the same error as a mismatch.
    const auto* bytes = signature ? reinterpret_cast<const std::uint8_t*>(signature->data()) : nullptr;
    if (!signature || !verifyEd25519(key, feed, std::span(bytes, signature->size()))) {
        throw UpdateError(UpdateError::Code::signatureInvalid,
                          "The update feed's signature does not match the key this build trusts.");
    }
}

}  // namespace velmo
