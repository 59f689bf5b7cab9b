#include "ui/reading/address_copy.hpp"

#include <mutex>

#include "platform/clipboard/in_memory_clipboard.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo::AddressCopy {
namespace {

// The characters that RFC 5322 lets into a display name only inside a quoted string.
constexpr std::string_view kQuotedNameCharacters = "()<>[]:;@\\,.\"";

// Doubles each backslash first, then puts one before each double quote, so the backslash added for
// a quote is not doubled again.
std::string quotedName(std::string_view name) {
    std::string quoted = "\"";
    for (const char c : name) {
        if (c == '\\') quoted += "\\\\";
        else if (c == '"') quoted += "\\\"";
        else quoted += c;
    }
    quoted += '"';
    return quoted;
}

struct ClipboardSlot {
    std::mutex mutex;
    std::shared_ptr<Clipboard> clipboard;
};

ClipboardSlot& slot() {
    // Never destroyed: a copy made while the process ends still finds a clipboard.
    static auto* const instance = new ClipboardSlot();
    return *instance;
}

}  // namespace

std::string address(std::string_view address) { return std::string(trimWhitespaceAndNewlines(address)); }

std::string nameAndAddress(std::string_view name, std::string_view address) {
    const std::string_view trimmedName = trimWhitespaceAndNewlines(name);
    const std::string_view trimmedAddress = trimWhitespaceAndNewlines(address);
    if (trimmedName.empty() || lowercased(trimmedName) == lowercased(trimmedAddress)) {
        return std::string(trimmedAddress);
    }
    const bool needsQuotes = trimmedName.find_first_of(kQuotedNameCharacters) != std::string_view::npos;
    std::string text = needsQuotes ? quotedName(trimmedName) : std::string(trimmedName);
    text += " <";
    text += trimmedAddress;
    text += '>';
    return text;
}

std::string senderSearch(std::string_view address) {
    std::string search = "from:";
    search += trimWhitespaceAndNewlines(address);
    search += ' ';
    return search;
}

void copy(std::string_view text, Clipboard* to) {
    if (to != nullptr) {
        to->setText(text);
        return;
    }
    // Held across the write, so a clipboard replaced meanwhile is never written after its owner let go.
    const auto target = clipboard();
    target->setText(text);
}

std::shared_ptr<Clipboard> clipboard() {
    auto& current = slot();
    const std::lock_guard lock(current.mutex);
    if (!current.clipboard) current.clipboard = InMemoryClipboard::named("app.velmo.Velmo.general");
    return current.clipboard;
}

void setClipboard(std::shared_ptr<Clipboard> clipboard) {
    auto& current = slot();
    const std::lock_guard lock(current.mutex);
    current.clipboard = std::move(clipboard);
}

void useScriptedClipboard() { setClipboard(InMemoryClipboard::named(scriptedClipboardName)); }

}  // namespace velmo::AddressCopy
