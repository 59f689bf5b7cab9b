#pragma once
// The first run's plan of spaces in the store: saved and read in one transaction each, and turned
// into real spaces by a sequence of transactions.
#include <asio/awaitable.hpp>

#include <vector>

#include "core/queries/planned_space_record.hpp"

namespace velmo {

class Store;
struct SystemLabels;

// Replaces the whole plan in one write; on an error the previous plan stays.
asio::awaitable<void> savePlannedSpaces(Store& store, std::vector<PlannedSpaceRecord> records);
[[nodiscard]] asio::awaitable<std::vector<PlannedSpaceRecord>> plannedSpaces(Store& store);

// Each pending row, in plan order, joins the space of its name or of its rules or creates one;
// the plan's spaces then lead the space order, in plan order, and the rows are marked created
// last, so a failure part way leaves every row pending and the next run joins the spaces already
// saved by name. The mailbox profile (for a template row without rules) is read with the sent
// label of `labels`. One row per pending row; empty, with nothing written, when none is pending.
// Meant for one caller at a time.
asio::awaitable<std::vector<CreatedPlannedSpace>> createPlannedSpaces(Store& store, SystemLabels labels);

}  // namespace velmo
