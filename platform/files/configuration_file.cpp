/*
 * Looks up settings by name in two places, the environment first and then a map read once from the
 * configuration file. ConfigurationValues::installed joins the two for the running program, while
 * the constructor takes any map and lookup function. The environment is asked anew at each call of
 * value, but later changes to the file are not seen.
 */
#include "platform/files/configuration_file.hpp"

#include <cstdlib>
#include <fstream>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/log/logger.hpp"

namespace velmo {
namespace {

std::string_view trimmedASCII(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n\v\f";
    const auto start = text.find_first_not_of(kBlanks);
    if (start == std::string_view::npos) return {};
    // Both positions are inclusive, hence the + 1: " a b " has its first letter at 1 and its last
    // at 3, giving the three characters "a b".
    return text.substr(start, text.find_last_not_of(kBlanks) - start + 1);
}

}  // namespace

Environment processEnvironment() {
    return [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    };
}

std::filesystem::path installedConfigurationFile() {
    // The link leads to the program's real file, so starting it through a symbolic link still
    // finds the configuration beside that file.
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program.parent_path() / "velmo.conf";
}

std::optional<std::map<std::string, std::string>> readConfigurationFile(const std::filesystem::path& file) {
    std::map<std::string, std::string> values;
    std::error_code error;
    if (file.empty() || !std::filesystem::exists(file, error)) return values;
    std::ifstream stream(file);
    if (!stream) return std::nullopt;
    for (std::string line; std::getline(stream, line);) {
        const std::string_view text = trimmedASCII(line);
        // A "#" starts a comment only at the front of a line; after a value it is part of the
        // value.
        if (text.empty() || text.front() == '#') continue;
        const auto equals = text.find('=');
        if (equals == std::string_view::npos) continue;
        // The line is cut at its first "=", so "A=b=c" gives the name "A" the value "b=c".
        values[std::string(trimmedASCII(text.substr(0, equals)))] = std::string(trimmedASCII(text.substr(equals + 1)));
    }
    return values;
}

ConfigurationValues::ConfigurationValues(std::map<std::string, std::string> file, Environment environment)
    : file_(std::move(file)), environment_(std::move(environment)) {}

ConfigurationValues ConfigurationValues::installed() {
    const auto file = installedConfigurationFile();
    auto values = readConfigurationFile(file);
    if (!values) {
        static const Logger logger("velmo", "configuration");
        logger.error("The configuration in %{public}s could not be read", file.string());
    }
    return ConfigurationValues(values.value_or(std::map<std::string, std::string>{}), processEnvironment());
}

std::optional<std::string> ConfigurationValues::value(const std::string& name) const {
    // An empty std::function would throw when called; without one, only the file counts.
    if (environment_) {
        if (auto set = environment_(name); set && !set->empty()) return set;
    }
    const auto found = file_.find(name);
    if (found == file_.end() || found->second.empty()) return std::nullopt;
    return found->second;
}

}  // namespace velmo
