#pragma once
#include <optional>
#include <string>

#include "ui/search/search_footer.hpp"
#include "ui/listlayout/thread_list_layout.hpp"

namespace velmo {

// The line of a date header ("Today") or of the list's footer; none for section headers and
// threads.
struct LabelRowText {
    std::string text;
    bool isHeader = true;

    bool operator==(const LabelRowText&) const = default;
};

[[nodiscard]] std::optional<LabelRowText> labelRowText(const ThreadListLayout::Item& item);

}  // namespace velmo
