#include "platform/log/thrown_type_name.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace velmo {

std::string thrownTypeName(const std::exception_ptr& error) {
    const std::type_info* type = nullptr;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        type = &typeid(e);
    } catch (...) {
        // Not derived from std::exception: the runtime still knows the thrown type's name.
        type = abi::__cxa_current_exception_type();
    }
    if (type == nullptr) return "unknown";
    int status = 0;
    char* demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : type->name();
    std::free(demangled);
    // A template's arguments may hold "::" of their own; such a name stays whole.
    if (name.find('<') == std::string::npos) {
        if (const auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
    }
    return name;
}

}  // namespace velmo
