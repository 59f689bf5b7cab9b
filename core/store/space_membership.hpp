#pragma once
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/space_definition.hpp"

namespace velmo {

class Connection;

// Keeps `thread_space` equal to what the space rules say, less the user's exceptions: one thread
// at a time in memory (SpaceRules), or whole spaces at a time in SQL; both give the same rows.
// Every operation runs inside the write transaction its caller holds on the writer connection and
// throws the database's errors, which roll that transaction back.
namespace SpaceMembership {

// The definitions for evaluating threads in memory, as SpaceDefinition::fetchAll loads them. A
// caller that refreshes many threads in one transaction loads it once.
struct Catalog {
    std::vector<SpaceDefinition> definitions;
    bool operator==(const Catalog&) const = default;
};

// Brings the thread's rows up to date: rows it no longer earns are deleted, new ones inserted with
// the thread's copied columns, and rows that stay are not rewritten. A thread that no longer
// exists, or no space at all, leaves it in no space. Without a catalog the definitions are loaded.
void refreshThread(Connection& db, std::string_view accountID, std::string_view threadID);
void refreshThread(Connection& db, std::string_view accountID, std::string_view threadID, const Catalog& catalog);

void removeMemberships(Connection& db, std::string_view accountID, std::string_view threadID,
                       const std::set<std::string>& spaceIDs);

// After label ids were added to or removed from the thread: refreshes it when one of them is a
// label rule's value or a space's label. Adding a space's label takes back the user's exception
// for that space; removing it adds none.
void labelsChanged(Connection& db, std::string_view accountID, std::string_view threadID,
                   const std::set<std::string>& added, const std::set<std::string>& removed);

// Makes a space of every "Spaces/" label (role space) that has none yet, for one account or all;
// the ids made, in the order made. Names with blanks around them are never adopted.
std::vector<std::string> adoptLabelSpaces(Connection& db, const std::optional<std::string>& accountID);

}  // namespace SpaceMembership

// Rebuilds the rows of one space, or of every space, in SQL through the writer connection's
// temporary table `space_wanted`, which is left empty.
void recomputeSpaceMembership(Connection& db, const std::optional<std::string>& spaceID);

}  // namespace velmo
