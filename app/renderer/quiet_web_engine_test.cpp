#include "app/renderer/quiet_web_engine.hpp"

#include <gtest/gtest.h>

#include <map>

namespace velmo {
namespace {

TEST(QuietWebEngine, SetsWhatTheUserLeftUnsetAndNeverOverridesTheUsersOwn) {
    using Variables = std::vector<std::pair<std::string, std::string>>;
    const struct {
        const char* name;
        std::map<std::string, std::string, std::less<>> environment;
        Variables expected;
    } cases[] = {
        {"nothing set", {}, {{"JSC_numberOfGCMarkers", "1"}, {"WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", "1"}}},
        {"the user's marker count", {{"JSC_numberOfGCMarkers", "4"}}, {{"WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", "1"}}},
        {"an empty variable is the user's too", {{"WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", ""}},
         {{"JSC_numberOfGCMarkers", "1"}}},
        {"both the user's",
         {{"JSC_numberOfGCMarkers", "2"}, {"WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", "0"}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(quietWebEngineVariables([&](std::string_view name) -> std::optional<std::string> {
                      const auto found = c.environment.find(name);
                      if (found == c.environment.end()) return std::nullopt;
                      return found->second;
                  }),
                  c.expected);
    }
}

}  // namespace
}  // namespace velmo
