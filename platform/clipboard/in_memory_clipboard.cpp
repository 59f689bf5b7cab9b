/*
 * Keeps copied text and its typed items in this process's memory, in clipboards found by name. The
 * name registry has its own mutex, apart from the one that guards each clipboard's content.
 * Readers get copies, so nothing they hold changes with a later copy.
 */
#include "platform/clipboard/in_memory_clipboard.hpp"

#include <map>
#include <utility>

namespace velmo {

std::shared_ptr<InMemoryClipboard> InMemoryClipboard::named(std::string_view name) {
    static std::mutex registryMutex;
    // Never destroyed, so a copy made during shutdown still finds its clipboard.
    static auto* const registry = new std::map<std::string, std::shared_ptr<InMemoryClipboard>, std::less<>>();
    // One lock covers both lookup and insertion, so two threads asking for a new name at once get
    // the same clipboard.
    const std::lock_guard lock(registryMutex);
    const auto found = registry->find(name);
    if (found != registry->end()) return found->second;
    auto clipboard = std::make_shared<InMemoryClipboard>();
    registry->emplace(std::string(name), clipboard);
    return clipboard;
}

void InMemoryClipboard::setContent(std::string_view text, std::vector<ClipboardItem> items) {
    const std::lock_guard lock(mutex_);
    content_ = Content{std::string(text), std::move(items)};
}

bool InMemoryClipboard::clearIfHolding(std::string_view text) {
    const std::lock_guard lock(mutex_);
    // The typed items are not compared.
    if (!content_ || content_->text != text) return false;
    content_.reset();
    return true;
}

std::optional<InMemoryClipboard::Content> InMemoryClipboard::content() const {
    const std::lock_guard lock(mutex_);
    return content_;
}

std::optional<std::string> InMemoryClipboard::text() const {
    const std::lock_guard lock(mutex_);
    if (!content_) return std::nullopt;
    return content_->text;
}

}  // namespace velmo
