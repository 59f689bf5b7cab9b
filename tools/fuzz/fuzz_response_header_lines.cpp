// A response head as the HTTP library hands it over, one line at a time with its line end: what
// the transport keeps of it. Interim answers are forgotten, folded lines join their header, and no
// header holds a line break or a name with a colon.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/http/http_request.hpp"
#include "tools/fuzz/fuzz_contract.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = velmo::fuzz::text(data, size);
    velmo::HttpHeaders received;
    std::size_t linesSinceStatus = 0;
    while (!input.empty()) {
        // The library cuts lines after each line feed.
        const std::size_t end = input.find('\n');
        const std::string_view line = input.substr(0, end == std::string_view::npos ? input.size() : end + 1);
        input.remove_prefix(line.size());

        const bool ended = velmo::readResponseHeaderLine(received, line);
        if (ended) {
            VELMO_FUZZ_EXPECT(line.find_first_not_of(" \t\r\n") == std::string_view::npos);
            received.clear();
            linesSinceStatus = 0;
            continue;
        }
        ++linesSinceStatus;
        VELMO_FUZZ_EXPECT(received.size() <= linesSinceStatus);
        for (const velmo::HttpHeader& header : received) {
            VELMO_FUZZ_EXPECT(header.name.find_first_of(":\n") == std::string::npos);
            VELMO_FUZZ_EXPECT(header.value.find('\n') == std::string::npos);
        }
    }
    return 0;
}
