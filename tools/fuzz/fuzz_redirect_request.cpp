// The request head a browser, or anything else on this computer, sends to the loopback redirect
// listener: only a GET of the listener's path carrying the attempt's state is taken, and its
// address is the listener's own.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/http/redirect_request.hpp"
#include "tools/fuzz/fuzz_contract.hpp"

namespace {

const std::string kPath = "/oauth2redirect";
const std::string kState = "s7-Qx_0";
const std::string kOrigin = "http://127.0.0.1:53682";

// Every "state=" that ends a parameter gets the attempt's state, so that inputs can carry it.
std::string withState(std::string_view input) {
    std::string out;
    std::size_t start = 0;
    for (std::size_t found = input.find("state="); found != std::string_view::npos; found = input.find("state=", start)) {
        const std::size_t end = found + 6;
        out.append(input.substr(start, end - start));
        if (end == input.size() || input[end] == '&' || input[end] == '#' || input[end] == ' ') out += kState;
        start = end;
    }
    out.append(input.substr(start));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string head = withState(velmo::fuzz::text(data, size));
    const velmo::RedirectRequestVerdict verdict = velmo::examineRedirectRequest(head, kPath, kState, kOrigin);
    const int status = verdict.status;
    VELMO_FUZZ_EXPECT(status == 200 || status == 400 || status == 403 || status == 404 || status == 405);
    VELMO_FUZZ_EXPECT(verdict.redirect.has_value() == (status == 200));
    if (!verdict.redirect) return 0;

    const velmo::Url& url = *verdict.redirect;
    velmo::fuzz::expectWholeUrl(url);
    VELMO_FUZZ_EXPECT(head.starts_with("GET /"));
    VELMO_FUZZ_EXPECT(url.text().starts_with(kOrigin + kPath));
    VELMO_FUZZ_EXPECT(url.host() == "127.0.0.1" && url.percentEncodedPath() == kPath);
    VELMO_FUZZ_EXPECT(head.find(kState) != std::string::npos);
    return 0;
}
