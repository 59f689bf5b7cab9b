#include "ui/design/window_layout.hpp"

#include <cmath>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/enums/raw_text_json.hpp"

namespace velmo {
namespace {

void putWidth(nlohmann::json& object, const char* key, const std::optional<double>& width) {
    if (!width) return;
    if (!std::isfinite(*width)) throw std::domain_error(std::string("the ") + key + " column width is not a finite number");
    object[key] = *width;
}

std::optional<double> readWidth(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return std::nullopt;
    if (!found->is_number()) {
        throw nlohmann::json::type_error::create(302, std::string(key) + " must be a number, not " + found->type_name(), &*found);
    }
    return found->get<double>();
}

}  // namespace

void to_json(nlohmann::json& json, WindowLayout::Sidebar sidebar) { writeRawText(json, sidebar); }

void from_json(const nlohmann::json& json, WindowLayout::Sidebar& sidebar) {
    sidebar = readRawText<WindowLayout::Sidebar>(json, "sidebar style");
}

void to_json(nlohmann::json& json, const WindowLayout::ColumnWidths& widths) {
    auto object = nlohmann::json::object();
    putWidth(object, "sidebar", widths.sidebar);
    putWidth(object, "list", widths.list);
    json = std::move(object);
}

void from_json(const nlohmann::json& json, WindowLayout::ColumnWidths& widths) {
    if (!json.is_object()) {
        throw nlohmann::json::type_error::create(302, std::string("column widths must be an object, not ") + json.type_name(), &json);
    }
    widths = WindowLayout::ColumnWidths{readWidth(json, "sidebar"), readWidth(json, "list")};
}

}  // namespace velmo
