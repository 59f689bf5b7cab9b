#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmo {

// The line state of one server-sent event stream (the WHATWG HTML standard's event stream
// format, section 9.2.6), and the loop that splits its bytes into lines.
struct ServerSentEventParser {
    // One dispatched event: its last "event" name and its data lines joined by line feeds.
    struct Event {
        std::optional<std::string> name{};
        std::string data{};
        bool operator==(const Event&) const = default;
    };

    std::string line{};  // the current line's bytes without their terminator
    std::optional<std::string> event{};
    std::vector<std::string> data{};
    bool afterCarriageReturn = false;  // the last byte read was a CR, whose LF ends nothing more

    // Takes the next bytes of the stream, which may be cut anywhere (even between a CR and its
    // LF), and hands each dispatched Event to `dispatch`. A line ends at CR LF, at LF or at CR.
    template <class Dispatch>
    void read(std::string_view bytes, Dispatch&& dispatch) {
        for (const char byte : bytes) {
            if (byte == '\n' && std::exchange(afterCarriageReturn, false)) continue;
            if (byte == '\n' || byte == '\r') {
                afterCarriageReturn = byte == '\r';
                if (auto dispatched = endLine()) dispatch(std::move(*dispatched));
            } else {
                afterCarriageReturn = false;
                line.push_back(byte);
            }
        }
    }

    // The stream has ended: a last line without its terminator is taken (it cannot dispatch),
    // and data still pending goes to `dispatch` as one last event, though no blank line closed it.
    template <class Dispatch>
    void finish(Dispatch&& dispatch) {
        if (!line.empty()) (void)endLine();
        if (data.empty()) return;
        Event last{std::exchange(event, std::nullopt), joinedData()};
        data.clear();
        dispatch(std::move(last));
    }

    // Takes `line` as one completed line and empties it, keeping its capacity. A blank line
    // dispatches the pending event when it has data (an event name alone is dropped) and starts
    // the next; a line opening with ":" is a comment; otherwise the line, read as UTF-8 with
    // U+FFFD for bad bytes, is "field:value" (one space after the colon dropped; no colon: the
    // whole line names the field and its value is empty), and only "event" and "data" count.
    std::optional<Event> endLine();

private:
    [[nodiscard]] std::string joinedData() const;
};

}  // namespace velmo
