/*
 * Maps each label sort to its chooser text; a value outside the four cases gives an empty view.
 */
#include "ui/labels/label_sort.hpp"

namespace velmo {

std::string_view title(LabelSort sort) noexcept {
    switch (sort) {
        case LabelSort::threads: return "Threads";
        case LabelSort::name: return "Name";
        case LabelSort::lastActivity: return "Last activity";
        case LabelSort::manual: return "Your order";
    }
    return {};
}

}  // namespace velmo
