#include "ui/labels/label_list_section.hpp"

#include "platform/hash/hash_fields.hpp"

namespace velmo {

std::string_view title(LabelListSection::Kind kind) noexcept {
    switch (kind) {
        case LabelListSection::Kind::inbox: return "Counts as inbox";
        case LabelListSection::Kind::spaces: return "Spaces";
        case LabelListSection::Kind::unused: return "Not used";
    }
    return {};
}

std::string LabelListSection::headerText() const {
    // U+00B7 MIDDLE DOT between two spaces.
    return std::string(title(kind)) + " \u00B7 " + std::to_string(labels.size());
}

}  // namespace velmo

std::size_t std::hash<velmo::LabelListSection>::operator()(const velmo::LabelListSection& section) const noexcept {
    // The labels as a list: their number, then each in order.
    return velmo::hashFields(section.kind, section.labels);
}
