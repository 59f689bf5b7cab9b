#include "ui/update/update_error.hpp"

#include "platform/log/thrown_type_name.hpp"
#include "platform/net/url_error.hpp"

namespace velmo {
namespace {

// The error nested in this one, or none.
std::exception_ptr nestedIn(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::nested_exception& nested) {
        return nested.nested_ptr();
    } catch (...) {
        // Anything else holds no nested error; the caller stops following the chain here.
        return nullptr;
    }
}

std::string describeOne(const std::exception_ptr& error) {
    std::string text = thrownTypeName(error);
    try {
        std::rethrow_exception(error);
    } catch (const UpdateError& update) {
        text += "(" + std::to_string(static_cast<int>(update.code())) + ")";
    } catch (const UrlError& url) {
        text += "(" + std::to_string(static_cast<int>(url.code())) + ")";
    } catch (...) {
        // Other errors carry no code; their type and text say enough.
    }
    return text + ": " + localizedDescription(error);
}

}  // namespace

std::string localizedDescription(const std::exception_ptr& error) {
    if (!error) return "Unknown error";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        return exception.what();
    } catch (...) {
        // The caller keeps the error; one of no known type has no text of its own to show.
        return "Unknown error";
    }
}

std::string fullDescription(const std::exception_ptr& error) {
    if (!error) return "Unknown error";
    std::string text = describeOne(error);
    for (auto inner = nestedIn(error); inner; inner = nestedIn(inner)) text += ": caused by " + describeOne(inner);
    return text;
}

bool isConnectionFailure(const std::exception_ptr& error) {
    for (auto each = error; each; each = nestedIn(each)) {
        try {
            std::rethrow_exception(each);
        } catch (const UrlError& url) {
            switch (url.code()) {
                case UrlError::Code::notConnectedToInternet:
                case UrlError::Code::networkConnectionLost:
                case UrlError::Code::timedOut:
                case UrlError::Code::cannotFindHost:
                case UrlError::Code::cannotConnectToHost:
                case UrlError::Code::dnsLookupFailed:
                case UrlError::Code::internationalRoamingOff:
                case UrlError::Code::dataNotAllowed:
                    return true;
                default:
                    break;
            }
        } catch (...) {
            // Not a URL error: look at what it wraps.
        }
    }
    return false;
}

}  // namespace velmo
