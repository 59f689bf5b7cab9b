#include "core/gmail/gmail_transport_failure.hpp"

#include "core/gmail/gmail_error.hpp"
#include "platform/async/cancellation.hpp"

namespace velmo {
namespace {

using Code = UrlError::Code;

GmailTransportFailure classifyCode(Code code) noexcept {
    switch (code) {
        case Code::cancelled:
            return {GmailTransportFailure::Cancelled{}};
        case Code::notConnectedToInternet:
        case Code::cannotFindHost:
        case Code::cannotConnectToHost:
        case Code::dnsLookupFailed:
        case Code::internationalRoamingOff:
        case Code::dataNotAllowed:
        case Code::callIsActive:
            return {GmailTransportFailure::Offline{}};
        case Code::networkConnectionLost:
        case Code::timedOut:
            return {GmailTransportFailure::Ambiguous{code}};
        default:
            return {GmailTransportFailure::Fatal{code}};
    }
}

}  // namespace

GmailTransportFailure GmailTransportFailure::classify(const std::exception_ptr& error) noexcept {
    const GmailTransportFailure unknown{Fatal{Code::unknown}};
    if (!error) return unknown;
    try {
        std::rethrow_exception(error);
    } catch (const UrlError& urlError) {
        return classifyCode(urlError.code());
    } catch (const std::exception& other) {
        return isCancellation(other) ? GmailTransportFailure{Cancelled{}} : unknown;
    } catch (...) {
        // Not a transport error: fatal, as an unknown code is.
        return unknown;
    }
}

bool GmailTransportFailure::allowsRetry(bool isIdempotent) const noexcept {
    if (std::holds_alternative<Offline>(value)) return true;
    if (std::holds_alternative<Ambiguous>(value)) return isIdempotent;
    return false;
}

std::exception_ptr GmailTransportFailure::thrownError() const {
    if (const auto* ambiguous = std::get_if<Ambiguous>(&value)) {
        return std::make_exception_ptr(GmailError::transport(ambiguous->code));
    }
    if (const auto* fatal = std::get_if<Fatal>(&value)) {
        return std::make_exception_ptr(GmailError::transport(fatal->code));
    }
    if (std::holds_alternative<Offline>(value)) return std::make_exception_ptr(GmailError::offline());
    return cancellationError();
}

}  // namespace velmo
