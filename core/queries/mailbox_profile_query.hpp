#pragma once
// The store side of the ready-made spaces: the mailbox profile of every account, read by three
// aggregate statements, and a template's proposal from it.
#include <asio/awaitable.hpp>

#include <string>

#include "core/rules/mailbox_profile.hpp"
#include "core/rules/space_template.hpp"
#include "core/rules/space_template_proposal.hpp"

namespace velmo {

class Connection;
class Store;
struct SystemLabels;

namespace MailboxProfileQuery {

inline constexpr std::int64_t correspondentLimit = 200;
inline constexpr std::int64_t senderLimit = 5000;

// Inside the caller's transaction: the account addresses ordered by address, the To addresses of
// the user's sent mail (at most 200, most mail first, then the newest, then by address) and the
// From addresses of all other mail (at most 5000, most mail first, then by address), both
// lowercased in full Unicode. Mail counts as the user's own only when it carries the sent label: a From header
// naming the account proves nothing, since anyone can write it. Throws the database's errors.
[[nodiscard]] MailboxProfile fetch(Connection& db, const SystemLabels& systemLabels);

// fetch in one read of the store.
[[nodiscard]] asio::awaitable<MailboxProfile> load(Store& store, SystemLabels systemLabels);

// A boolean SQL expression over `message.headers`: a non-blank List-Unsubscribe or List-Id, or a
// Precedence whose trimmed, lowercased value marks bulk mail. Header names are matched exactly, as
// the sync writer spells them.
[[nodiscard]] const std::string& listMailCondition();

}  // namespace MailboxProfileQuery

namespace SpaceTemplates {

// The template's proposal from the profile loaded in one read of the store.
[[nodiscard]] asio::awaitable<SpaceTemplateProposal> proposal(SpaceTemplate spaceTemplate, Store& store,
                                                              SystemLabels systemLabels);

}  // namespace SpaceTemplates

}  // namespace velmo
