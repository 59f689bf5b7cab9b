#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace velmo {

class Logger;

// The PEM certificates a test's loopback server is trusted by, in place of the system's store,
// read from the file a test run's launch option names. A file that cannot be read trusts nothing
// (an empty text) rather than the system's store, with `unreadable` logged as an error.
[[nodiscard]] std::string trustedCertificatesFrom(const std::filesystem::path& file, const Logger& log,
                                                  std::string_view unreadable);

}  // namespace velmo
