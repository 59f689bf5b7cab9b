// The settings file, as any program of the user may have left it: reading a key, changing one
// while every other key stays as it was, and a save that writes no more than the values hold.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/defaults/user_defaults.hpp"
#include "tools/fuzz/fuzz_scratch.hpp"

namespace {

// How deep arrays and objects nest in a value, read from its compact text.
int nestingOf(const std::string& compact) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < compact.size(); ++i) {
        const char c = compact[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = velmo::fuzz::scratchFolder() / "defaults.json";
    std::filesystem::remove(path.string() + ".new");
    velmo::fuzz::writeFile(path, velmo::fuzz::text(data, size));
    velmo::DefaultsFile defaults(path);

    // What the file held as an object; anything else holds no keys. A value nested deeper than
    // any setting is refused, and the other keys are kept.
    nlohmann::json before = nlohmann::json::parse(velmo::fuzz::text(data, size), nullptr, false);
    if (!before.is_object()) before = nlohmann::json::object();
    for (auto entry = before.begin(); entry != before.end();) {
        const bool deep = nestingOf(entry.value().dump()) > 64;
        VELMO_FUZZ_EXPECT(defaults.value(entry.key()) == (deep ? std::nullopt : std::optional(entry.value())));
        entry = deep ? before.erase(entry) : std::next(entry);
    }

    const std::string key = "fuzz.changed";
    const nlohmann::json value = {{"at", 1}, {"names", {"a", "\xC3\xA9"}}};
    defaults.setValue(key, value);
    VELMO_FUZZ_EXPECT(defaults.value(key) == value);
    for (const auto& [other, kept] : before.items()) {
        if (other != key) VELMO_FUZZ_EXPECT(defaults.value(other) == kept);
    }
    // A key a line and each value compact, however deep the values.
    std::size_t content = 4;  // "{", "\n}\n"; each key "\n  " or ",\n  " and ": "
    before[key] = value;
    for (const auto& [name, kept] : before.items()) content += nlohmann::json(name).dump().size() + kept.dump().size() + 6;
    VELMO_FUZZ_EXPECT(velmo::fuzz::readFile(path).size() <= content);

    defaults.removeValue(key);
    VELMO_FUZZ_EXPECT(!defaults.value(key).has_value());
    return 0;
}
