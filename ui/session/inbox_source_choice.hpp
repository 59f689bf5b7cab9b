#pragma once
#include <optional>
#include <string>

namespace velmo {

// The facts of a run that decide where the window's mail comes from.
struct InboxSourceFacts {
    // The controller holds the user's own account runtime (not the fixture accounts of a
    // fake-account run).
    bool hasRealStack = false;
    bool onboardingIsActive = false;
    bool hasAccounts = false;
    bool canSignIn = false;
    bool hasFakeAccount = false;
    std::optional<std::string> storePath{};
};

enum class InboxSourceKind {
    accounts,   // the accounts' own source over their database
    storePath,  // a store source over the database given at launch
    synthetic,  // the practice mailbox
};

// The first rule that applies: the user's accounts when they exist and the first run is not
// showing, and there are accounts or one could sign in; else a database given at launch (never in
// a fake-account run); else the practice mailbox. A database that then fails to open falls back to
// the practice mailbox too.
[[nodiscard]] constexpr InboxSourceKind chooseInboxSource(const InboxSourceFacts& facts) noexcept {
    if (facts.hasRealStack && !facts.onboardingIsActive && (facts.hasAccounts || facts.canSignIn)) {
        return InboxSourceKind::accounts;
    }
    if (!facts.hasFakeAccount && facts.storePath) return InboxSourceKind::storePath;
    return InboxSourceKind::synthetic;
}

}  // namespace velmo
