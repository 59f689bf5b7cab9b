#include "app/renderer/quiet_web_engine.hpp"

#include <glib.h>

#include <array>

namespace velmo {
namespace {

struct Variable {
    std::string_view name;
    std::string_view value;
};

constexpr std::array<Variable, 2> kQuietVariables{{
    // JavaScriptCore's options are read from JSC_-prefixed variables in each process it starts in.
    {"JSC_numberOfGCMarkers", "1"},
    {"WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", "1"},
}};

}  // namespace

std::vector<std::pair<std::string, std::string>> quietWebEngineVariables(
    const std::function<std::optional<std::string>(std::string_view)>& lookup) {
    std::vector<std::pair<std::string, std::string>> variables;
    for (const Variable& variable : kQuietVariables) {
        if (!lookup(variable.name)) variables.emplace_back(variable.name, variable.value);
    }
    return variables;
}

void quietWebEngine() {
    const auto variables = quietWebEngineVariables([](std::string_view name) -> std::optional<std::string> {
        const char* value = g_getenv(std::string(name).c_str());
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    });
    for (const auto& [name, value] : variables) g_setenv(name.c_str(), value.c_str(), FALSE);
}

}  // namespace velmo
