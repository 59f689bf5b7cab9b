/*
 * Handles one completed line at a time for the reading loop: field lines build up the pending
 * event, and a blank line hands it out and clears it.
 */
#include "core/assist/server_sent_event_parser.hpp"

#include <string_view>
#include <utility>

#include "platform/text/utf8_text.hpp"

namespace velmo {

std::string ServerSentEventParser::joinedData() const {
    std::string joined;
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (i > 0) joined += '\n';
        joined += data[i];
    }
    return joined;
}

std::optional<ServerSentEventParser::Event> ServerSentEventParser::endLine() {
    if (line.empty()) {
        std::optional<Event> dispatched;
        // Tests the list, not the joined text, so a lone "data:" line still dispatches an event
        // with empty data.
        if (!data.empty()) dispatched = Event{std::move(event), joinedData()};
        // A moved-from optional still holds a value, so it needs the reset.
        event.reset();
        data.clear();
        return dispatched;
    }
    if (line.front() != ':') {
        const std::string text = lossyUTF8(line);
        const std::string_view whole(text);
        const auto colon = whole.find(':');
        const std::string_view field = whole.substr(0, colon);
        std::string_view value = colon == std::string_view::npos ? std::string_view() : whole.substr(colon + 1);
        if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        if (field == "event") {
            event = std::string(value);
        } else if (field == "data") {
            data.emplace_back(value);
        }
    }
    line.clear();
    return std::nullopt;
}

}  // namespace velmo
