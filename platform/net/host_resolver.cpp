#include "platform/net/host_resolver.hpp"

#include <asio/ip/tcp.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <algorithm>
#include <system_error>

#include "platform/net/url_error.hpp"

namespace velmo {
namespace {

asio::awaitable<std::vector<std::string>> resolveWithSystem(std::string host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    asio::ip::tcp::resolver resolver(co_await asio::this_coro::executor);
    std::vector<std::string> addresses;
    try {
        const auto results = co_await resolver.async_resolve(host, "", asio::use_awaitable);
        for (const auto& entry : results) {
            std::string address = entry.endpoint().address().to_string();
            if (std::find(addresses.begin(), addresses.end(), address) == addresses.end()) {
                addresses.push_back(std::move(address));
            }
        }
    } catch (const std::system_error& error) {
        if (error.code() == asio::error::operation_aborted) throw;
        if (error.code() == asio::error::host_not_found || error.code() == asio::error::no_data) {
            throw UrlError(UrlError::Code::cannotFindHost);
        }
        throw UrlError(UrlError::Code::dnsLookupFailed);
    }
    if (addresses.empty()) throw UrlError(UrlError::Code::cannotFindHost);
    co_return addresses;
}

}  // namespace

HostResolver systemHostResolver() { return &resolveWithSystem; }

}  // namespace velmo
