#include "ui/renderer/renderer_deadline.hpp"

#include <charconv>
#include <chrono>

namespace velmo {

RendererTimeout::RendererTimeout(std::string operation, Duration limit)
    : std::runtime_error(description(operation, limit)), operation(std::move(operation)), limit(limit) {}

std::string RendererTimeout::description(const std::string& operation, Duration limit) {
    const double seconds = std::chrono::duration<double>(limit).count();
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, seconds).ptr;
    std::string number(text, end);
    // The shortest form that reads back, with a fractional part always shown: "20.0", "0.25".
    if (number.find_first_of(".en") == std::string::npos) number += ".0";
    return operation + " did not finish within " + number + " seconds";
}

}  // namespace velmo
