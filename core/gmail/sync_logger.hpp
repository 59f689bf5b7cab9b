#pragma once
#include <string>
#include <string_view>

namespace velmo {

class Logger;

// The log of sync work, the Gmail client's requests included: "velmo" / "sync".
const Logger& syncLogger();

// How a sync log line names an account: the first 8 characters of its id, never its address.
[[nodiscard]] std::string syncLogAccount(std::string_view accountID);

}  // namespace velmo
