#pragma once
#include <exception>
#include <string>

namespace velmo {

// The type of whatever was thrown, named without its namespaces ("GmailTokenProviderError").
// A failure is reported by what it is, never by its text, which may hold a token.
[[nodiscard]] std::string thrownTypeName(const std::exception_ptr& error);

}  // namespace velmo
