#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "ui/renderer/link_target.hpp"

namespace velmo {

// The safe form of one message body, from its HTML or its plain text, with what the page needs
// beside it: the links its "velmo-link" URLs index and the inline parts it refers to.
struct SanitizedMessage {
    std::string bodyHTML;
    std::string styleSheet;  // the mail's CSS made safe; empty when it has none
    std::vector<LinkTarget> links;
    std::vector<std::string> inlineContentIDs;
    int blockedRemoteImageCount = 0;
    int removedTrackerCount = 0;
    int trackedLinkCount = 0;
    bool declaresDarkScheme = false;
    bool hasCollapsedQuote = false;

    bool operator==(const SanitizedMessage&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::SanitizedMessage> {
    std::size_t operator()(const velmo::SanitizedMessage& message) const noexcept;
};
