/*
 * Checks that an event stream parses to the same events however its bytes are cut into chunks. A
 * table pairs each stream with the events it must give. Each stream goes to a fresh parser once
 * for each cutting that everyWayOfCutting supplies and is then finished, so what the parser keeps
 * between reads is tested along with the format. A second test calls endLine by hand to see what
 * one line leaves behind in the parser.
 */
#include "core/assist/server_sent_event_parser.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/assist/byte_cuts_fixture.hpp"

namespace velmo {
namespace {

using ParsedEvent = ServerSentEventParser::Event;

// Every event the chunks dispatch, the stream's end included.
std::vector<ParsedEvent> dispatchedEvents(const std::vector<std::string_view>& chunks) {
    // A fresh parser for each call, so no half-read line or open event passes from one cutting to
    // the next.
    ServerSentEventParser parser;
    std::vector<ParsedEvent> events;
    const auto collect = [&events](ParsedEvent event) { events.push_back(std::move(event)); };
    for (const auto chunk : chunks) parser.read(chunk, collect);
    // The end can still dispatch: "data: 1\n\ndata: 2" gives its second event only here, as no
    // blank line closes it.
    parser.finish(collect);
    return events;
}

// Takes the text first, the reverse of the order in which Event is filled. Leaving out the name
// means no name at all, which differs from the empty name that a bare "event" line gives.
ParsedEvent data(std::string text, std::optional<std::string> name = std::nullopt) { return ParsedEvent{std::move(name), std::move(text)}; }

TEST(ServerSentEventParser, SplitsLinesAndFieldsAsTheEventStreamFormatSays) {
    const struct {
        const char* name;
        // A view with its own length, since a stream may hold a NUL. That case passes 11
        // explicitly: "data: a" is 7 bytes, then the NUL, "b" and two line feeds.
        std::string_view bytes;
        // In the order of dispatch. For "data\ndata: x\ndata\n\n" the three lines add "", "x" and
        // "", which line feeds join to "\nx\n".
        std::vector<ParsedEvent> expected;
    } cases[] = {
        {"CR LF", "event: a\r\ndata: 1\r\n\r\ndata: 2\r\n\r\n", {data("1", "a"), data("2")}},
        {"LF alone", "event: a\ndata: 1\n\ndata: 2\n\n", {data("1", "a"), data("2")}},
        {"CR alone", "event: a\rdata: 1\r\rdata: 2\r\r", {data("1", "a"), data("2")}},
        {"CR CR is a blank line", "data: 1\r\r", {data("1")}},
        {"LF CR ends two lines", "data: 1\n\rdata: 2\n\n", {data("1"), data("2")}},
        {"CR LF LF", "data: 1\r\n\n", {data("1")}},
        {"no space after the colon", "data:x\n\n", {data("x")}},
        {"one space after the colon", "data: x\n\n", {data("x")}},
        {"two spaces keep one", "data:  x\n\n", {data(" x")}},
        {"a tab is no space", "data:\tx\n\n", {data("\tx")}},
        {"a value keeps later colons", "data: a: b\n\n", {data("a: b")}},
        {"a bare data adds an empty line", "data\ndata: x\ndata\n\n", {data("\nx\n")}},
        {"a bare data alone dispatches empty data", "data\n\n", {data("")}},
        {"two data lines join with a line feed", "data: {\"a\":\ndata: 1}\n\n", {data("{\"a\":\n1}")}},
        {"an event without data is dropped", "event: ping\n\ndata: x\n\n", {data("x")}},
        {"the last event line wins", "event: a\nevent: b\ndata: x\n\n", {data("x", "b")}},
        {"a bare event clears the name to empty", "event: a\nevent\ndata: x\n\n", {data("x", "")}},
        {"a comment is ignored", ": keep-alive\ndata: x\n\n", {data("x")}},
        {"a comment holding a field is ignored", ":data: no\ndata: x\n\n", {data("x")}},
        {"other fields are ignored", "id: 7\nretry: 10\nDATA: no\nData: no\n data: no\ndata: x\n\n", {data("x")}},
        {"a last data line without a blank line", "data: 1\n\ndata: 2", {data("1"), data("2")}},
        {"a last data line ended but not closed", "data: 1\ndata: 2\n", {data("1\n2")}},
        {"a stream of blank lines", "\n\r\n\r\r\n", {}},
        {"only an event name at the end", "event: a\n", {}},
        {"an empty stream", "", {}},
        {"bad bytes become replacement characters", "data: caf\xe9\xff\n\n", {data("caf\uFFFD\uFFFD")}},
        {"a NUL byte stays", std::string_view("data: a\0b\n\n", 11), {data(std::string("a\0b", 3))}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& way : everyWayOfCutting(c.bytes)) EXPECT_EQ(dispatchedEvents(way.chunks), c.expected) << way.name;
    }
}

TEST(ServerSentEventParser, EmptiesItsLineAndKeepsItsCapacity) {
    ServerSentEventParser parser;
    // Set without a line ending, as endLine takes the line to be complete.
    parser.line = "data: a long enough line to have a capacity of its own";
    const auto capacity = parser.line.capacity();
    EXPECT_FALSE(parser.endLine());
    EXPECT_TRUE(parser.line.empty());
    // Clearing must keep the buffer, so that later lines of this length need no new allocation.
    EXPECT_EQ(parser.line.capacity(), capacity);
    // The line is empty by now, so this second call acts as the blank line that dispatches the
    // collected data.
    EXPECT_EQ(parser.endLine(), data("a long enough line to have a capacity of its own"));
    // Dispatching resets the data and the name as well, or they would run into the next event.
    EXPECT_TRUE(parser.data.empty());
    EXPECT_FALSE(parser.event);
}

}  // namespace
}  // namespace velmo
