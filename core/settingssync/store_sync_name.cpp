/*
 * Splits a document name into its kind and account part, and joins them again. One table of kinds
 * and texts serves both directions, so reading and writing a name agree. The policy lookup goes
 * through the same parse, so it accepts the same names.
 */
#include "core/settingssync/store_sync_name.hpp"

#include <array>
#include <utility>

namespace velmo {
namespace {

constexpr std::array<std::pair<StoreSyncKind, std::string_view>, 7> kStoreSyncKinds{{
    {StoreSyncKind::spaces, "spaces"},
    {StoreSyncKind::senders, "senders"},
    {StoreSyncKind::exceptions, "exceptions"},
    {StoreSyncKind::labels, "labels"},
    {StoreSyncKind::snoozes, "snoozes"},
    {StoreSyncKind::threads, "threads"},
    {StoreSyncKind::notes, "notes"},
}};

std::optional<StoreSyncKind> storeSyncKind(std::string_view raw) {
    for (const auto& [kind, text] : kStoreSyncKinds) {
        if (text == raw) return kind;
    }
    return std::nullopt;
}

// A kind without a row in the table would give empty text, so a new enumerator needs a row too.
std::string_view storeSyncRaw(StoreSyncKind kind) {
    for (const auto& [candidate, text] : kStoreSyncKinds) {
        if (candidate == kind) return text;
    }
    return {};
}

}  // namespace

std::optional<StoreSyncName> StoreSyncName::parse(std::string_view name) {
    // Only the first dot splits: "labels.a.b" has the account part "a.b". Without a dot, substr()
    // takes the whole name.
    const auto dot = name.find('.');
    const auto kind = storeSyncKind(name.substr(0, dot));
    if (!kind) return std::nullopt;
    if (!isPerAccount(*kind)) {
        if (dot != std::string_view::npos) return std::nullopt;
        return StoreSyncName{.kind = *kind, .account = {}};
    }
    if (dot == std::string_view::npos || dot + 1 == name.size()) return std::nullopt;
    return StoreSyncName{.kind = *kind, .account = std::string(name.substr(dot + 1))};
}

bool StoreSyncName::isPerAccount(StoreSyncKind kind) noexcept {
    // A kind not listed here counts as per account, so a new shared kind has to be added.
    return kind != StoreSyncKind::spaces && kind != StoreSyncKind::senders;
}

std::string StoreSyncName::name() const {
    std::string text(storeSyncRaw(kind));
    if (isPerAccount(kind)) text += "." + account;
    return text;
}

SyncDocumentPolicy StoreSyncName::policy(std::string_view name) {
    const auto parsed = parse(name);
    if (!parsed) return SyncDocumentPolicy::standard;
    switch (parsed->kind) {
        case StoreSyncKind::spaces:
        case StoreSyncKind::labels:
        case StoreSyncKind::notes:
            return SyncDocumentPolicy::standard;
        case StoreSyncKind::senders:
        case StoreSyncKind::exceptions:
        case StoreSyncKind::snoozes:
        case StoreSyncKind::threads:
            return SyncDocumentPolicy::small;
    }
    // Reached only by a value outside the enumerators.
    return SyncDocumentPolicy::standard;
}

}  // namespace velmo
