#include "platform/clipboard/in_memory_clipboard.hpp"

#include <map>

namespace velmo {

std::shared_ptr<InMemoryClipboard> InMemoryClipboard::named(std::string_view name) {
    static std::mutex registryMutex;
    // Never destroyed, so a copy made during shutdown still finds its clipboard.
    static auto* const registry = new std::map<std::string, std::shared_ptr<InMemoryClipboard>, std::less<>>();
    const std::lock_guard lock(registryMutex);
    const auto found = registry->find(name);
    if (found != registry->end()) return found->second;
    auto clipboard = std::make_shared<InMemoryClipboard>();
    registry->emplace(std::string(name), clipboard);
    return clipboard;
}

void InMemoryClipboard::setText(std::string_view text) {
    const std::lock_guard lock(mutex_);
    text_ = std::string(text);
}

std::optional<std::string> InMemoryClipboard::text() const {
    const std::lock_guard lock(mutex_);
    return text_;
}

}  // namespace velmo
