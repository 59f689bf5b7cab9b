#include "platform/defaults/user_defaults.hpp"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/defaults/write_behind_defaults.hpp"
#include "platform/files/private_file.hpp"
#include "platform/log/logger.hpp"

namespace velmo {
namespace {

// A setting nests a few levels. A deeper value is refused: copying, comparing and writing JSON
// recurse once per level, and a file of 60,000 levels overflowed the stack at start.
constexpr int kMostValueLevels = 64;

const Logger& defaultsLogger() {
    static const Logger logger("velmo", "defaults");
    return logger;
}

// Whether arrays and objects nest more than `levels` deep in the value, counted without recursion.
template <class Json>
bool defaultsValueNestsDeeperThan(const Json& value, int levels) {
    std::vector<std::pair<const Json*, int>> pending{{&value, 0}};
    while (!pending.empty()) {
        const auto [current, depth] = pending.back();
        pending.pop_back();
        if (!current->is_structured()) continue;
        if (depth == levels) return true;
        for (const auto& child : *current) pending.emplace_back(&child, depth + 1);
    }
    return false;
}

// JSON text holds UTF-8 only, and writing any other bytes throws from the JSON library.
template <class Json>
bool defaultsValueIsUTF8(const Json& value) {
    try {
        (void)value.dump();
        return true;
    } catch (const nlohmann::json::type_error&) {
        return false;
    }
}

// One key a line, each value compact: indenting every level made a deep value's file grow by its
// depth squared at each save.
std::string fileText(const nlohmann::ordered_json& all) {
    if (all.empty()) return "{}\n";
    std::string text = "{";
    for (auto entry = all.begin(); entry != all.end(); ++entry) {
        text += entry == all.begin() ? "\n  " : ",\n  ";
        text += nlohmann::json(entry.key()).dump();
        text += ": ";
        text += entry.value().dump();
    }
    text += "\n}\n";
    return text;
}

}  // namespace

bool defaultsCanKeep(const std::string& key, const nlohmann::ordered_json& value) {
    if (defaultsValueNestsDeeperThan(value, kMostValueLevels)) {
        defaultsLogger().error("A value for \"%{public}s\" nests deeper than %d levels and is not kept", key,
                               kMostValueLevels);
        return false;
    }
    // Refused whole rather than repaired: a changed byte would make another key or text than the
    // caller's, and what was kept stays as it was.
    if (!defaultsValueIsUTF8(nlohmann::json(key)) || !defaultsValueIsUTF8(value)) {
        defaultsLogger().error("A value for %{public}s is not valid UTF-8 and is not kept",
                               nlohmann::json(key).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace));
        return false;
    }
    return true;
}

// A replacement a killed run was writing is cleared as the file is opened.
DefaultsFile::DefaultsFile(std::filesystem::path path) : path_(std::move(path)), files_(ReplacedFiles::ofFile(path_)) {}

std::optional<std::filesystem::path> DefaultsFile::standardPath() {
    std::filesystem::path base;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && std::filesystem::path(config).is_absolute()) {
        base = config;
    } else if (const char* home = std::getenv("HOME"); home && std::filesystem::path(home).is_absolute()) {
        base = std::filesystem::path(home) / ".config";
    } else {
        return std::nullopt;
    }
    return base / "velmo" / "defaults.json";
}

std::shared_ptr<UserDefaults> DefaultsFile::standard() {
    static const std::shared_ptr<UserDefaults> shared = []() -> std::shared_ptr<UserDefaults> {
        const std::optional<std::filesystem::path> path = standardPath();
        if (path) return std::make_shared<WriteBehindDefaults>(std::make_shared<DefaultsFile>(*path));
        // The shared temporary folder is no place for the search history and the settings: they
        // last as long as the process instead.
        defaultsLogger().error("No home folder to keep the settings in; they last until velmo quits");
        return std::make_shared<InMemoryUserDefaults>();
    }();
    return shared;
}

// Ordered: each value keeps its keys as they stand in the file, and a new key goes last.
nlohmann::ordered_json DefaultsFile::readAll() const {
    // Reading a folder as a file throws from the stream: anything but a file holds no keys.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path_, error)) return nlohmann::ordered_json::object();
    std::ifstream file(path_, std::ios::binary);
    if (!file) return nlohmann::ordered_json::object();
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // The parser keeps its own stack; only what is done with a value after it recurses.
    auto all = nlohmann::ordered_json::parse(text, nullptr, false);
    if (!all.is_object()) return nlohmann::ordered_json::object();
    for (auto entry = all.begin(); entry != all.end();) {
        if (!defaultsValueNestsDeeperThan(entry.value(), kMostValueLevels)) {
            ++entry;
            continue;
        }
        defaultsLogger().error("The settings file's value of \"%{public}s\" nests deeper than %d levels and is ignored",
                               entry.key(), kMostValueLevels);
        entry = all.erase(entry);
    }
    return all;
}

void DefaultsFile::writeAll(const nlohmann::ordered_json& all) const {
    // The file keeps the search history and the accounts' choices: readable by the user alone,
    // in a folder only the user may enter.
    const std::filesystem::path folder = path_.parent_path();
    try {
        std::error_code error;
        std::filesystem::create_directories(folder.parent_path(), error);
        makePrivateDirectory(folder, true);
    } catch (const std::filesystem::filesystem_error& error) {
        defaultsLogger().error("The settings could not be kept in %{private}s: %{public}s", folder.string(),
                               error.code().message());
        return;
    }
    try {
        files_.replace(path_.filename(), fileText(all));
    } catch (const std::filesystem::filesystem_error& error) {
        defaultsLogger().error("The settings could not replace %{private}s: %{public}s", path_.string(),
                               error.code().message());
    }
}

std::optional<nlohmann::json> DefaultsFile::value(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto all = readAll();
    const auto found = all.find(key);
    if (found == all.end()) return std::nullopt;
    return nlohmann::json(*found);
}

bool DefaultsFile::setValue(const std::string& key, const nlohmann::ordered_json& value) {
    if (!defaultsCanKeep(key, value)) return false;
    std::lock_guard lock(mutex_);
    auto all = readAll();
    all[key] = value;
    writeAll(all);
    return true;
}

void DefaultsFile::removeValue(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto all = readAll();
    if (all.erase(key) > 0) writeAll(all);
}

InMemoryUserDefaults::InMemoryUserDefaults() = default;
InMemoryUserDefaults::~InMemoryUserDefaults() = default;

std::optional<nlohmann::json> InMemoryUserDefaults::value(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

bool InMemoryUserDefaults::setValue(const std::string& key, const nlohmann::ordered_json& value) {
    if (!defaultsCanKeep(key, value)) return false;
    std::lock_guard lock(mutex_);
    values_.insert_or_assign(key, nlohmann::json(value));
    return true;
}

void InMemoryUserDefaults::removeValue(const std::string& key) {
    std::lock_guard lock(mutex_);
    values_.erase(key);
}

}  // namespace velmo
