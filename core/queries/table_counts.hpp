#pragma once
// For diagnostics: the row count of every table of the mail database.
#include <asio/awaitable.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmo {

class Connection;
class Store;

using TableCount = std::pair<std::string, std::int64_t>;

// The tables of the mail database, in the order the diagnostics list them.
inline constexpr std::array<std::string_view, 34> kCountedTables = {
    "account", "label", "thread", "thread_label", "message", "message_body", "attachment", "pending_action",
    "draft", "search_index", "assist_thread_memory", "assist_workspace_memory", "space", "space_rule",
    "space_exception", "thread_space", "sender_override", "thread_stack_override", "written_to", "snooze",
    "thread_summary", "follow_up", "inbox_label", "label_review", "send_as", "planned_space", "settings_sync",
    "settings_sync_state", "assist_space_memory", "read_receipt", "label_order", "todo", "todo_sync_pending",
    "assist_tone_profile",
};

// One count per table, in the order above. The first failing statement (a missing table) ends it
// with its error.
[[nodiscard]] std::vector<TableCount> tableCounts(Connection& db);
// The same in one read transaction of the store.
[[nodiscard]] asio::awaitable<std::vector<TableCount>> tableCounts(Store& store);

}  // namespace velmo
