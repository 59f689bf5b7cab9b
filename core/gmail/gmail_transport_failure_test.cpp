#include "core/gmail/gmail_transport_failure.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/gmail/gmail_error.hpp"
#include "platform/async/cancellation.hpp"

namespace velmo {
namespace {

using GmailTransportFailureCode = UrlError::Code;
using GmailTransportFailureFailure = GmailTransportFailure;

GmailTransportFailureFailure classifyCode(GmailTransportFailureCode code) { return GmailTransportFailureFailure::classify(std::make_exception_ptr(UrlError(code))); }

TEST(GmailTransportFailure, SortsEveryUrlErrorCode) {
    const struct {
        GmailTransportFailureCode code;
        GmailTransportFailureFailure expected;
    } cases[] = {
        {GmailTransportFailureCode::cancelled, {GmailTransportFailureFailure::Cancelled{}}},
        {GmailTransportFailureCode::notConnectedToInternet, {GmailTransportFailureFailure::Offline{}}},
        {GmailTransportFailureCode::cannotFindHost, {GmailTransportFailureFailure::Offline{}}},
        {GmailTransportFailureCode::cannotConnectToHost, {GmailTransportFailureFailure::Offline{}}},
        {GmailTransportFailureCode::dnsLookupFailed, {GmailTransportFailureFailure::Offline{}}},
        {GmailTransportFailureCode::internationalRoamingOff, {GmailTransportFailureFailure::Offline{}}},
        {GmailTransportFailureCode::dataNotAllowed, {GmailTransportFailureFailure::Offline{}}},
        {GmailTransportFailureCode::callIsActive, {GmailTransportFailureFailure::Offline{}}},
        {GmailTransportFailureCode::networkConnectionLost, {GmailTransportFailureFailure::Ambiguous{GmailTransportFailureCode::networkConnectionLost}}},
        {GmailTransportFailureCode::timedOut, {GmailTransportFailureFailure::Ambiguous{GmailTransportFailureCode::timedOut}}},
        {GmailTransportFailureCode::unknown, {GmailTransportFailureFailure::Fatal{GmailTransportFailureCode::unknown}}},
        {GmailTransportFailureCode::badURL, {GmailTransportFailureFailure::Fatal{GmailTransportFailureCode::badURL}}},
        {GmailTransportFailureCode::unsupportedURL, {GmailTransportFailureFailure::Fatal{GmailTransportFailureCode::unsupportedURL}}},
        {GmailTransportFailureCode::httpTooManyRedirects, {GmailTransportFailureFailure::Fatal{GmailTransportFailureCode::httpTooManyRedirects}}},
        {GmailTransportFailureCode::badServerResponse, {GmailTransportFailureFailure::Fatal{GmailTransportFailureCode::badServerResponse}}},
        {GmailTransportFailureCode::cannotDecodeContentData, {GmailTransportFailureFailure::Fatal{GmailTransportFailureCode::cannotDecodeContentData}}},
        {GmailTransportFailureCode::requestBodyStreamExhausted, {GmailTransportFailureFailure::Fatal{GmailTransportFailureCode::requestBodyStreamExhausted}}},
        {GmailTransportFailureCode::dataLengthExceedsMaximum, {GmailTransportFailureFailure::Fatal{GmailTransportFailureCode::dataLengthExceedsMaximum}}},
        {GmailTransportFailureCode::secureConnectionFailed, {GmailTransportFailureFailure::Fatal{GmailTransportFailureCode::secureConnectionFailed}}},
        {GmailTransportFailureCode::serverCertificateUntrusted, {GmailTransportFailureFailure::Fatal{GmailTransportFailureCode::serverCertificateUntrusted}}},
        {GmailTransportFailureCode::clientCertificateRequired, {GmailTransportFailureFailure::Fatal{GmailTransportFailureCode::clientCertificateRequired}}},
        {static_cast<GmailTransportFailureCode>(-1234), {GmailTransportFailureFailure::Fatal{static_cast<GmailTransportFailureCode>(-1234)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        EXPECT_EQ(classifyCode(c.code), c.expected);
    }
}

TEST(GmailTransportFailure, SortsErrorsThatAreNotUrlErrors) {
    const struct {
        const char* name;
        std::exception_ptr error;
        GmailTransportFailureFailure expected;
    } cases[] = {
        {"a cancelled task", cancellationError(), {GmailTransportFailureFailure::Cancelled{}}},
        {"a decoding error from the HTTP layer", std::make_exception_ptr(std::runtime_error("bad gzip")),
         {GmailTransportFailureFailure::Fatal{GmailTransportFailureCode::unknown}}},
        {"something that is no exception", std::make_exception_ptr(42), {GmailTransportFailureFailure::Fatal{GmailTransportFailureCode::unknown}}},
        {"no error at all", nullptr, {GmailTransportFailureFailure::Fatal{GmailTransportFailureCode::unknown}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GmailTransportFailureFailure::classify(c.error), c.expected);
    }
}

std::string thrownText(const GmailTransportFailureFailure& failure) {
    try {
        std::rethrow_exception(failure.thrownError());
    } catch (const GmailError& error) {
        return error.what();
    } catch (const std::exception& error) {
        return isCancellation(error) ? "cancellation" : "other";
    }
}

TEST(GmailTransportFailure, DecidesRetriesAndTheErrorThrown) {
    const struct {
        const char* name;
        GmailTransportFailureFailure failure;
        bool retriedWhenIdempotent, retriedOtherwise;
        const char* thrown;
    } cases[] = {
        {"offline is tried again on every call", {GmailTransportFailureFailure::Offline{}}, true, true, "No connection to Gmail."},
        {"a time-out only on idempotent calls", {GmailTransportFailureFailure::Ambiguous{GmailTransportFailureCode::timedOut}}, true, false,
         "The connection failed (-1001)."},
        {"a lost connection only on idempotent calls", {GmailTransportFailureFailure::Ambiguous{GmailTransportFailureCode::networkConnectionLost}}, true, false,
         "The connection failed (-1005)."},
        {"fatal never", {GmailTransportFailureFailure::Fatal{GmailTransportFailureCode::secureConnectionFailed}}, false, false, "The connection failed (-1200)."},
        {"cancelled never, and never as a GmailError", {GmailTransportFailureFailure::Cancelled{}}, false, false, "cancellation"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.failure.allowsRetry(true), c.retriedWhenIdempotent);
        EXPECT_EQ(c.failure.allowsRetry(false), c.retriedOtherwise);
        EXPECT_EQ(thrownText(c.failure), c.thrown);
    }
}

}  // namespace
}  // namespace velmo
