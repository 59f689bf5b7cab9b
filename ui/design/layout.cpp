#include "ui/design/layout.hpp"

#include <nlohmann/json.hpp>

#include "platform/enums/raw_text_json.hpp"

namespace velmo {

void to_json(nlohmann::json& json, Layout::RowDensity density) { writeRawText(json, density); }

void from_json(const nlohmann::json& json, Layout::RowDensity& density) {
    density = readRawText<Layout::RowDensity>(json, "row density");
}

}  // namespace velmo
