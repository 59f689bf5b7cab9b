#include "platform/defaults/user_defaults.hpp"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

namespace velmo {

DefaultsFile::DefaultsFile(std::filesystem::path path) : path_(std::move(path)) {}

std::filesystem::path DefaultsFile::standardPath() {
    std::filesystem::path base;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && std::filesystem::path(config).is_absolute()) {
        base = config;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::filesystem::path(home) / ".config";
    } else {
        base = std::filesystem::temp_directory_path();
    }
    return base / "velmo" / "defaults.json";
}

std::shared_ptr<UserDefaults> DefaultsFile::standard() {
    static const std::shared_ptr<UserDefaults> shared = std::make_shared<DefaultsFile>(standardPath());
    return shared;
}

nlohmann::json DefaultsFile::readAll() const {
    std::ifstream file(path_, std::ios::binary);
    if (!file) return nlohmann::json::object();
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    auto all = nlohmann::json::parse(text, nullptr, false);
    return all.is_object() ? all : nlohmann::json::object();
}

void DefaultsFile::writeAll(const nlohmann::json& all) const {
    std::error_code error;
    std::filesystem::create_directories(path_.parent_path(), error);
    const auto written = std::filesystem::path(path_.string() + ".new");
    {
        std::ofstream file(written, std::ios::binary | std::ios::trunc);
        if (!file) return;
        file << all.dump(2);
        if (!file.flush()) return;
    }
    std::filesystem::rename(written, path_, error);
}

std::optional<nlohmann::json> DefaultsFile::value(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto all = readAll();
    const auto found = all.find(key);
    if (found == all.end()) return std::nullopt;
    return std::move(*found);
}

void DefaultsFile::setValue(const std::string& key, const nlohmann::json& value) {
    std::lock_guard lock(mutex_);
    auto all = readAll();
    all[key] = value;
    writeAll(all);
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

void InMemoryUserDefaults::setValue(const std::string& key, const nlohmann::json& value) {
    std::lock_guard lock(mutex_);
    values_.insert_or_assign(key, value);
}

void InMemoryUserDefaults::removeValue(const std::string& key) {
    std::lock_guard lock(mutex_);
    values_.erase(key);
}

}  // namespace velmo
