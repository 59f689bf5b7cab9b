#pragma once
// The configuration file installed with the application, "velmo.conf" beside the program:
// "NAME=value" lines, blank lines and "#" comments, names and values trimmed of ASCII blanks. An
// environment variable of the same name, set and not empty, overrides the file's value (for
// development); callers ask for one name at a time through `ConfigurationValues::value`.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace velmo {

// Reads the environment by name; tests pass their own.
using Environment = std::function<std::optional<std::string>(const std::string& name)>;

[[nodiscard]] Environment processEnvironment();

// The file beside the running program; empty when the program's own path cannot be read.
[[nodiscard]] std::filesystem::path installedConfigurationFile();

// The names and values of a configuration file, a later line of a name replacing an earlier one:
// empty for a missing file; nothing for one that exists but cannot be read.
[[nodiscard]] std::optional<std::map<std::string, std::string>> readConfigurationFile(
    const std::filesystem::path& file);

// One name's value: the environment's when set and not empty, else the file's; absent when
// neither has it or it is empty.
class ConfigurationValues {
public:
    ConfigurationValues(std::map<std::string, std::string> file, Environment environment);
    // The installed file and the process's environment; an unreadable file is logged and
    // holds nothing.
    [[nodiscard]] static ConfigurationValues installed();

    [[nodiscard]] std::optional<std::string> value(const std::string& name) const;

private:
    std::map<std::string, std::string> file_;
    Environment environment_;
};

}  // namespace velmo
