/*
 * Builds the error that stands for cancellation and recognises it by type and code, from the
 * exception itself or from a pointer to it.
 */
#include "platform/async/cancellation.hpp"

#include <asio/error.hpp>
#include <system_error>

namespace velmo {

std::exception_ptr cancellationError() {
    return std::make_exception_ptr(std::system_error(asio::error::operation_aborted));
}

bool isCancellation(const std::exception& error) noexcept {
    const auto* system = dynamic_cast<const std::system_error*>(&error);
    return system != nullptr && system->code() == asio::error::operation_aborted;
}

bool isCancellation(const std::exception_ptr& error) noexcept {
    // Rethrowing a null exception_ptr is undefined, so null is answered first, as no cancellation.
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return isCancellation(e);
    } catch (...) {
        // Not a standard error, so not asio's.
        return false;
    }
}

}  // namespace velmo
