#pragma once
// The on-device help switch and where it is kept between launches.
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace velmo {

class UserDefaults;

struct OnDeviceHelpSettings {
    bool isEnabled = true;

    bool operator==(const OnDeviceHelpSettings&) const = default;
};

// {"isEnabled": true|false}. Reading never fails: anything but an object holding a Boolean under
// "isEnabled" reads as enabled, so a damaged value never silently turns the help off.
void to_json(nlohmann::json& json, const OnDeviceHelpSettings& settings);
[[nodiscard]] OnDeviceHelpSettings onDeviceHelpSettings(const nlohmann::json& json) noexcept;

class OnDeviceHelpStorage {
public:
    virtual ~OnDeviceHelpStorage() = default;
    // Never fails: what cannot be read gives the defaults.
    [[nodiscard]] virtual OnDeviceHelpSettings load() = 0;
    // Never fails: a value that cannot be stored is dropped.
    virtual void save(const OnDeviceHelpSettings& settings) = 0;
};

// The settings as a JSON object in user defaults, read and written afresh at every call.
class DefaultsOnDeviceHelpStorage final : public OnDeviceHelpStorage {
public:
    static constexpr std::string_view key = "onDeviceHelp.settings";

    // Defaults of their own; without any (null), the user's standard ones.
    explicit DefaultsOnDeviceHelpStorage(std::shared_ptr<UserDefaults> defaults = nullptr);

    [[nodiscard]] OnDeviceHelpSettings load() override;
    void save(const OnDeviceHelpSettings& settings) override;

private:
    std::shared_ptr<UserDefaults> defaults_;
};

// Settings that last as long as the object; any thread may call it.
class InMemoryOnDeviceHelpStorage final : public OnDeviceHelpStorage {
public:
    explicit InMemoryOnDeviceHelpStorage(bool isEnabled) : settings_{.isEnabled = isEnabled} {}

    [[nodiscard]] OnDeviceHelpSettings load() override;
    void save(const OnDeviceHelpSettings& settings) override;

private:
    std::mutex mutex_;
    OnDeviceHelpSettings settings_;
};

}  // namespace velmo

template <>
struct std::hash<velmo::OnDeviceHelpSettings> {
    std::size_t operator()(const velmo::OnDeviceHelpSettings& settings) const noexcept {
        return std::hash<bool>{}(settings.isEnabled);
    }
};
