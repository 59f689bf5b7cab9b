#include "platform/http/redirect_request.hpp"

#include <openssl/crypto.h>

#include <utility>

namespace velmo {
namespace {

// A form value as an OAuth redirect carries it: "+" is a blank, then percent escapes.
std::optional<std::string> formValue(std::string_view text) {
    std::string plus(text);
    for (char& c : plus) {
        if (c == '+') c = ' ';
    }
    return percentDecoded(plus);
}

// The last "state" of the query, as a form reader would keep it.
std::optional<std::string> stateOf(std::string_view query) {
    std::optional<std::string> state;
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view piece = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        const auto equals = piece.find('=');
        if (formValue(piece.substr(0, equals)) != "state") continue;
        state = equals == std::string_view::npos ? std::optional<std::string>("") : formValue(piece.substr(equals + 1));
    }
    return state;
}

bool sameSecret(const std::string& given, const std::string& expected) {
    return given.size() == expected.size() && CRYPTO_memcmp(given.data(), expected.data(), given.size()) == 0;
}

}  // namespace

RedirectRequestVerdict examineRedirectRequest(std::string_view head, const std::string& path,
                                              const std::string& expectedState, const std::string& origin) {
    const std::string_view line = head.substr(0, head.find("\r\n"));
    const auto firstSpace = line.find(' ');
    const auto lastSpace = line.rfind(' ');
    if (firstSpace == std::string_view::npos || firstSpace == lastSpace) return {400};
    const std::string_view method = line.substr(0, firstSpace);
    const std::string_view target = line.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    if (!line.substr(lastSpace + 1).starts_with("HTTP/1.") || !target.starts_with('/')) return {400};

    const auto question = target.find('?');
    if (target.substr(0, question) != path) return {404};
    // The attempt's state decides before anything else of the request is believed.
    const auto state = stateOf(question == std::string_view::npos ? std::string_view() : target.substr(question + 1));
    if (!state || !sameSecret(*state, expectedState)) return {403};
    if (method != "GET") return {405};
    auto redirect = Url::parse(origin + std::string(target));
    if (!redirect) return {400};
    return {200, std::move(redirect)};
}

}  // namespace velmo
