#include "core/assist/assist_key_store.hpp"

#include <algorithm>

#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

std::string assistKeyStoreErrorText(AssistKeyStoreError::Case which, std::int32_t status) {
    if (which == AssistKeyStoreError::Case::invalidKey) return "invalidKey";
    return "keychain " + std::to_string(status);
}

}  // namespace

AssistKeyStoreError::AssistKeyStoreError(Case which, std::int32_t status)
    : std::runtime_error(assistKeyStoreErrorText(which, status)), which_(which), status_(status) {}

AssistKeyStoreError AssistKeyStoreError::keychain(std::int32_t status) { return {Case::keychain, status}; }

AssistKeyStoreError AssistKeyStoreError::invalidKey() { return {Case::invalidKey, 0}; }

std::optional<std::string> validatedAssistKey(std::string_view key) {
    const std::string_view trimmed = trimWhitespaceAndNewlines(key);
    // A byte outside this range is a control, the space or part of a non-ASCII character.
    const bool printable = std::all_of(trimmed.begin(), trimmed.end(), [](char c) { return c >= 0x21 && c <= 0x7E; });
    if (trimmed.empty() || !printable) return std::nullopt;
    return std::string(trimmed);
}

}  // namespace velmo
