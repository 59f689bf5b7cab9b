// The settings file, as any program of the user may have left it: reading a key, and changing one
// while every other key stays as it was.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/defaults/user_defaults.hpp"
#include "tools/fuzz/fuzz_scratch.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = velmo::fuzz::scratchFolder() / "defaults.json";
    std::filesystem::remove(path.string() + ".new");
    velmo::fuzz::writeFile(path, velmo::fuzz::text(data, size));
    velmo::DefaultsFile defaults(path);

    // What the file held as an object; anything else holds no keys.
    const nlohmann::json before = [&] {
        auto parsed = nlohmann::json::parse(velmo::fuzz::text(data, size), nullptr, false);
        return parsed.is_object() ? parsed : nlohmann::json::object();
    }();
    for (const auto& [key, value] : before.items()) VELMO_FUZZ_EXPECT(defaults.value(key) == value);

    const std::string key = "fuzz.changed";
    const nlohmann::json value = {{"at", 1}, {"names", {"a", "\xC3\xA9"}}};
    defaults.setValue(key, value);
    VELMO_FUZZ_EXPECT(defaults.value(key) == value);
    for (const auto& [other, kept] : before.items()) {
        if (other != key) VELMO_FUZZ_EXPECT(defaults.value(other) == kept);
    }
    defaults.removeValue(key);
    VELMO_FUZZ_EXPECT(!defaults.value(key).has_value());
    return 0;
}
