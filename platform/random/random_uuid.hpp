#pragma once
#include <string>

namespace velmo {

// A version 4 UUID (RFC 9562 section 5.4) in lower case, e.g. for MIME boundaries.
[[nodiscard]] std::string randomUUID();
// The same in upper case, the canonical text of stored identifiers (accounts, queued sends).
[[nodiscard]] std::string randomUpperCaseUUID();

}  // namespace velmo
