/*
 * Compares the dates SnoozeTime chooses around clock changes with instants that Python's zoneinfo
 * gives for the same wall-clock times. The test first gathers the wall times of the case table by
 * zone, then runs the Python tool once for each zone and keeps the answers in a map from wall time
 * to instant. Only then does it replay the cases, sending each choice to the presets, the
 * send-later presets or the phrase parser. Without Python the test is skipped.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/sending/snooze_time.hpp"
#include "platform/process/python_tool.hpp"
#include "tools/source-tree/source_tree.hpp"

namespace velmo {
namespace {

using namespace std::chrono;
using SnoozeTimeZonesDate = SnoozeTime::Date;

// Across the clock changes of 2027: Berlin springs forward on 28 March and falls back on
// 31 October, New York on 14 March and 7 November. Each case states wall-clock times; Python's
// zoneinfo turns them into instants from the system's tz database (a skipped time is the first
// instant after the gap, a repeated one its first occurrence), and our calendar must agree.
struct ZoneCase {
    const char* zone;
    const char* now;     // wall clock
    const char* choice;  // a phrase, or "preset:<id>" or "later:<id>"
    const char* expected;  // wall clock; empty: `now` plus `elapsed`
    minutes elapsed{0};
};

// Preset times are worked out on the wall clock: in Berlin 23:10 plus three hours rounds to 02:30,
// which is skipped on 28 March, so 03:00 summer time is expected, only 2 h 50 min later. Cases
// with an elapsed time avoid an ambiguous wall time: in New York, two hours after 00:30 on 7
// November is the second 01:30, while zoneinfo would give the first.
const ZoneCase kCases[] = {
    {"Europe/Berlin", "2027-03-27T14:10", "tomorrow", "2027-03-28T09:00"},
    {"Europe/Berlin", "2027-03-27T14:10", "preset:tomorrow", "2027-03-28T09:00"},
    {"Europe/Berlin", "2027-03-27T14:10", "preset:nextWeek", "2027-03-29T09:00"},
    {"Europe/Berlin", "2027-03-27T23:10", "preset:laterToday", "2027-03-28T02:30"},
    {"Europe/Berlin", "2027-03-27T17:00", "later:evening", "2027-03-27T18:00"},
    {"Europe/Berlin", "2027-03-27T17:00", "later:tomorrow", "2027-03-28T09:00"},
    {"Europe/Berlin", "2027-03-27T23:30", "later:twoHours", "", minutes(120)},
    {"Europe/Berlin", "2027-03-27T10:00", "tomorrow 2:30am", "2027-03-28T02:30"},
    {"Europe/Berlin", "2027-03-28T00:30", "in 2 hours", "", minutes(120)},
    {"Europe/Berlin", "2027-03-28T00:30", "3am", "2027-03-28T03:00"},
    {"Europe/Berlin", "2027-03-28T12:00", "tonight", "2027-03-28T20:00"},
    {"Europe/Berlin", "2027-03-27T10:00", "in 2 days", "2027-03-29T09:00"},
    {"Europe/Berlin", "2027-03-26T10:00", "next week 8am", "2027-03-29T08:00"},
    {"Europe/Berlin", "2027-10-30T10:00", "tomorrow 2:30am", "2027-10-31T02:30"},
    {"Europe/Berlin", "2027-10-31T01:00", "in 3 hours", "", minutes(180)},
    {"Europe/Berlin", "2027-10-31T01:00", "3am", "2027-10-31T03:00"},
    {"Europe/Berlin", "2027-10-30T14:10", "preset:weekend", "2027-11-06T09:00"},
    {"Europe/Berlin", "2027-10-30T14:10", "preset:nextWeek", "2027-11-01T09:00"},
    {"Europe/Berlin", "2027-10-31T09:00", "in 1 day", "2027-11-01T09:00"},
    {"America/New_York", "2027-03-13T23:10", "preset:laterToday", "2027-03-14T02:30"},
    {"America/New_York", "2027-03-13T10:00", "sun 2:30am", "2027-03-14T02:30"},
    {"America/New_York", "2027-03-13T10:00", "preset:tomorrow", "2027-03-14T09:00"},
    {"America/New_York", "2027-03-14T12:00", "evening", "2027-03-14T18:00"},
    {"America/New_York", "2027-11-06T10:00", "tomorrow 1:30am", "2027-11-07T01:30"},
    {"America/New_York", "2027-11-07T00:30", "in 2 hours", "", minutes(120)},
    {"America/New_York", "2027-11-06T14:10", "next week", "2027-11-08T09:00"},
    {"America/New_York", "2027-11-06T14:10", "later:monday", "2027-11-08T09:00"},
};

// Milliseconds since 1970 of each wall-clock time in `zone`, as zoneinfo reads them.
void zoneinfoInstants(const std::string& zone, const std::vector<std::string>& walls, std::map<std::string, SnoozeTimeZonesDate>& out) {
    std::string input;
    for (const auto& wall : walls) input += wall + "\n";
    const auto result = runPythonTool(sourceTreePath("tools/zone_times.py"), {zone}, input);
    // Skipping, like a failed assertion, returns from this helper alone, so the caller has to
    // check for both before it uses the map.
    if (!result) GTEST_SKIP() << "python3 is not installed";
    ASSERT_EQ(result->exitStatus, 0) << result->output;
    std::istringstream lines(result->output);
    // The tool's answers carry no labels; the first number belongs to the first wall time sent,
    // and so on. A wall time listed twice just writes its entry again.
    for (const auto& wall : walls) {
        long long milliseconds = 0;
        ASSERT_TRUE(lines >> milliseconds) << result->output;
        out[wall] = SnoozeTimeZonesDate(std::chrono::milliseconds(milliseconds));
    }
}

long long millisecondsOf(SnoozeTimeZonesDate date) { return floor<milliseconds>(date).time_since_epoch().count(); }

// Picks the way to a date by the prefix of the choice; text without a known prefix goes to the
// parser as a phrase. An id that is not on offer at that time gives none, which the test reports
// as a failure.
std::optional<SnoozeTimeZonesDate> choose(const std::string& choice, SnoozeTimeZonesDate now, const Calendar& calendar) {
    if (choice.starts_with("preset:")) {
        for (const auto& preset : SnoozeTime::presets(now, calendar)) {
            // 7 is the length of "preset:", as 6 is that of "later:" below.
            if (rawValue(preset.id) == choice.substr(7)) return preset.date;
        }
        return std::nullopt;
    }
    if (choice.starts_with("later:")) {
        for (const auto& preset : SnoozeTime::sendLaterPresets(now, calendar)) {
            if (preset.id == choice.substr(6)) return preset.date;
        }
        return std::nullopt;
    }
    return SnoozeTime::parse(choice, now, calendar);
}

TEST(SnoozeTimeZones, ClockChangesMatchPythonZoneinfo) {
    std::map<std::string, std::vector<std::string>> walls;
    for (const auto& c : kCases) {
        walls[c.zone].push_back(c.now);
        // An empty expected time is no wall time and must not reach the tool.
        if (*c.expected != '\0') walls[c.zone].push_back(c.expected);
    }
    std::map<std::string, std::map<std::string, SnoozeTimeZonesDate>> instants;
    for (const auto& [zone, times] : walls) {
        zoneinfoInstants(zone, times, instants[zone]);
        // Going on after a skip or failure in the helper would compare against instants that were
        // never filled in.
        if (HasFatalFailure() || IsSkipped()) return;
    }
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.zone) + " at " + c.now + ": " + c.choice);
        const auto calendar = Calendar::gregorian(c.zone);
        ASSERT_TRUE(calendar);
        const SnoozeTimeZonesDate now = instants[c.zone][c.now];
        // The elapsed time is added to the instant, not to the wall clock, so a clock change in
        // between does not alter it.
        const SnoozeTimeZonesDate expected = *c.expected != '\0' ? instants[c.zone][c.expected] : now + c.elapsed;
        const auto chosen = choose(c.choice, now, *calendar);
        ASSERT_TRUE(chosen);
        // Compared in milliseconds, which a failure prints readably.
        EXPECT_EQ(millisecondsOf(*chosen), millisecondsOf(expected));
    }
}

}  // namespace
}  // namespace velmo
