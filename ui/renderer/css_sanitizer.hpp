#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace velmo {

class ResourceResolver;

// Mail CSS, from style elements and style attributes, reduced to what can neither load a source
// the message's resolver did not approve nor leave the scope rule the page places it in: no
// fixed or sticky boxes, animations, bound behaviour or renderer variables, and selectors that
// name the mail's html and body address the message's own elements. Whatever is not understood
// is left out; nothing is reported. A sanitiser serves one message, as its resolver does.
class CSSSanitizer {
public:
    explicit CSSSanitizer(std::shared_ptr<ResourceResolver> resources) : resources_(std::move(resources)) {}

    // A whole style sheet; empty when nothing survived.
    [[nodiscard]] std::string sanitize(std::string_view styleSheet) const;
    // The text of a style attribute, up to its first "}" outside brackets. It is read without the
    // control characters an attribute value cannot hold (all but tab and line feed), as the page
    // will read what is written.
    [[nodiscard]] std::string sanitizeDeclarations(std::string_view declarations) const;

    [[nodiscard]] ResourceResolver& resources() const noexcept { return *resources_; }

private:
    std::shared_ptr<ResourceResolver> resources_;
};

}  // namespace velmo
