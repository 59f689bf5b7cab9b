#pragma once
// Small settings and state kept between launches, by key. The live store is one JSON file under
// the user's configuration folder; the in-memory twin keeps nothing past its own life.
#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/files/private_file.hpp"

namespace velmo {

// Any thread may use an implementation.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    // The value stored under the key; absent when there is none.
    [[nodiscard]] virtual std::optional<nlohmann::json> value(const std::string& key) const = 0;
    // Replaces the key's value and returns true, or returns false with nothing changed for a value
    // no defaults can keep (defaultsCanKeep), so that a caller can say so. Failures to write a
    // value taken are dropped: defaults are a convenience. An object keeps its keys in the order
    // given where the file is written (a `nlohmann::json` arrives sorted); reading gives them back
    // in any order.
    virtual bool setValue(const std::string& key, const nlohmann::ordered_json& value) = 0;
    virtual void removeValue(const std::string& key) = 0;
};

// Whether any defaults can keep the value under the key: it nests no deeper than a setting does,
// and its texts, the key's too, are UTF-8, the only text JSON holds. A refusal is logged. Every
// implementation refuses the same values, so that what a test sees in memory holds in the file.
[[nodiscard]] bool defaultsCanKeep(const std::string& key, const nlohmann::ordered_json& value);

// The keys as one JSON object in a file, read at every access and replaced whole at every change
// (written beside it, then renamed over it), mode 0600 in a folder of mode 0700: a folder that is
// not the user's alone is not written into. A missing or unreadable file holds no keys.
class DefaultsFile final : public UserDefaults {
public:
    explicit DefaultsFile(std::filesystem::path path);

    // "defaults.json" in "velmo" under $XDG_CONFIG_HOME, or under ~/.config when that is unset or
    // not an absolute path; none when $HOME is no absolute path either.
    [[nodiscard]] static std::optional<std::filesystem::path> standardPath();
    // The process's standard defaults, at the standard path, written behind on a thread of their
    // own (WriteBehindDefaults); in memory without a standard path.
    [[nodiscard]] static std::shared_ptr<UserDefaults> standard();

    [[nodiscard]] std::optional<nlohmann::json> value(const std::string& key) const override;
    bool setValue(const std::string& key, const nlohmann::ordered_json& value) override;
    void removeValue(const std::string& key) override;

private:
    [[nodiscard]] nlohmann::ordered_json readAll() const;
    void writeAll(const nlohmann::ordered_json& all) const;

    std::filesystem::path path_;
    ReplacedFiles files_;
    mutable std::mutex mutex_;
};

class InMemoryUserDefaults final : public UserDefaults {
public:
    InMemoryUserDefaults();
    ~InMemoryUserDefaults() override;

    [[nodiscard]] std::optional<nlohmann::json> value(const std::string& key) const override;
    bool setValue(const std::string& key, const nlohmann::ordered_json& value) override;
    void removeValue(const std::string& key) override;

private:
    mutable std::mutex mutex_;
    std::map<std::string, nlohmann::json> values_;
};

}  // namespace velmo
