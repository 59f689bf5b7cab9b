/*
 * Keeps, for each account, how many runs each item has to its name under each sync pass, as rows
 * of the sync_failure table. Reading gathers an account's rows into nested maps, while writing
 * replaces the rows of one pass; both go through the same pass names.
 */
#include "core/store/sync_failure_counts.hpp"

#include <optional>

#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

constexpr std::string_view kFailureCountsRead = "SELECT pass, item, runs FROM sync_failure WHERE account_id = :account";
constexpr std::string_view kFailureCountsClear = "DELETE FROM sync_failure WHERE account_id = :account AND pass = :pass";
constexpr std::string_view kFailureCountsInsert =
    "INSERT INTO sync_failure (account_id, pass, item, runs) VALUES (:account, :pass, :item, :runs)";

std::string_view failingPassName(FailingPass pass) {
    switch (pass) {
        case FailingPass::delta: return "delta";
        case FailingPass::resync: return "resync";
        case FailingPass::backfill: return "backfill";
    }
    return "delta";
}

// Searches the names that failingPassName gives, so the two cannot disagree. A pass missing from
// this list would be written by replace but skipped by read.
std::optional<FailingPass> failingPassNamed(std::string_view name) {
    for (const FailingPass pass : {FailingPass::delta, FailingPass::resync, FailingPass::backfill}) {
        if (failingPassName(pass) == name) return pass;
    }
    return std::nullopt;
}

}  // namespace

std::map<FailingPass, std::map<std::string, int>> SyncFailureCounts::read(Connection& db, std::string_view accountID) {
    std::map<FailingPass, std::map<std::string, int>> counts;
    db.forEachRow(kFailureCountsRead, {{":account", accountID}}, [&counts](const Row& row) {
        // A pass this version does not know counts for nothing here.
        const std::optional<FailingPass> pass = failingPassNamed(row.text(0));
        // The inner map is made on a pass's first row, so a pass without rows is absent from the
        // result, not present and empty.
        if (pass) counts[*pass].insert_or_assign(row.text(1), static_cast<int>(row.int64(2)));
    });
    return counts;
}

void SyncFailureCounts::replace(Connection& db, std::string_view accountID, FailingPass pass,
                                const std::map<std::string, int>& counts) {
    const std::string_view name = failingPassName(pass);
    // Clearing first drops items that are no longer counted, and an empty map just clears the
    // pass; other passes keep their rows. No transaction is opened here, so the delete and the
    // inserts are one change only within the caller's.
    db.execute(kFailureCountsClear, {{":account", accountID}, {":pass", name}});
    for (const auto& [item, runs] : counts) {
        db.execute(kFailureCountsInsert,
                   {{":account", accountID}, {":pass", name}, {":item", item}, {":runs", runs}});
    }
}

}  // namespace velmo
