#pragma once
#include <optional>
#include <string>
#include <string_view>

// What the CSS sanitiser keeps of a selector, an at-rule prelude and a declaration.
namespace velmo {
class ResourceResolver;
}

namespace velmo::detail {

// The selector list scoped to the message: a type selector `body` becomes ".velmo-body", `html`
// and ":root" become ":scope". Nothing when the selector could end its rule, open a string or
// block another CSS reader would read differently, or is empty.
[[nodiscard]] std::optional<std::string> scopeCSSSelectors(std::string_view prelude);

// The prelude of an accepted at-rule, trimmed, when it holds only the bytes of media, support and
// container conditions and refers to no URL or import.
[[nodiscard]] std::optional<std::string> checkedAtRulePrelude(std::string_view prelude);

// Which of a value's resolved sources it may write: every kind where its property paints an image,
// else only those that stay on the machine (inline parts and data), never a web image.
enum class CSSSources { images, local };

struct CSSValueRules {
    CSSSources sources = CSSSources::local;
    // A custom property's value, which var() may put anywhere, image functions included: its
    // strings that could name a source are resolved as sources.
    bool customProperty = false;
};

// The value as it may be written, with strings rewritten, every URL and image source resolved
// (strings in image functions, also through var(), env() and attr() fallbacks), and comments as
// spaces; nothing when the value must go.
[[nodiscard]] std::optional<std::string> sanitizeCSSValue(std::string_view raw, ResourceResolver& resources,
                                                          CSSValueRules rules);

// The declaration's value when a normalised name with this raw value may stay.
[[nodiscard]] std::optional<std::string> filterCSSDeclaration(std::string_view name, std::string_view raw,
                                                              ResourceResolver& resources);

// Whether sanitised CSS may load a web image: it writes every web source as a string that begins
// "velmo-remote:https://", in whatever case the mail wrote the web scheme.
[[nodiscard]] bool holdsWebSource(std::string_view sanitizedCSS) noexcept;

// The declaration name trimmed, checked and lowercased (custom properties keep their case).
[[nodiscard]] std::optional<std::string> normalizedCSSPropertyName(std::string_view name);

}  // namespace velmo::detail
