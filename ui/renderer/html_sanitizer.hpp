#pragma once
// Mail HTML rebuilt as a safe fragment for the web view: one forward pass over the tokenizer's
// flat tokens, allowed elements only, nesting repaired with a small stack of open elements, the
// mail's style elements through the CSS sanitiser. Everything from a sender reaches this pass, so
// whatever it cannot vouch for is dropped with its content or unwrapped.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <string_view>
#include <vector>

#include "ui/renderer/css_sanitizer.hpp"
#include "ui/renderer/html_token.hpp"
#include "ui/renderer/remote_content_policy.hpp"
#include "ui/renderer/sanitized_message.hpp"

namespace velmo {

class ResourceResolver;

class HTMLSanitizer {
public:
    struct Options {
        RemoteContentPolicy remoteContent = RemoteContentPolicy::blocked;
        std::string messageKey;  // names the message within its page in inline-image and link URLs
        bool collapsesQuotedText = false;

        bool operator==(const Options&) const = default;
    };

    struct OpenElement {
        std::string name;          // as written, after replacement
        bool closesQuote = false;  // closing it also closes the quote fold opened just before it

        bool operator==(const OpenElement&) const = default;
    };

    class Run;

    // The private scheme of rewritten links.
    static constexpr std::string_view linkScheme = "velmo-link";

    explicit HTMLSanitizer(Options options) : options(std::move(options)) {}

    // Never fails: hostile or broken markup only changes what survives.
    [[nodiscard]] SanitizedMessage sanitize(std::string_view html) const;

    Options options;
};

// One pass over one message's tokens; made, run once and dropped. Safe on any thread: it shares
// nothing with other runs.
class HTMLSanitizer::Run {
public:
    Run(Options options, std::vector<HTMLToken> tokens);
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    [[nodiscard]] SanitizedMessage run();

private:
    struct AttributeList;
    struct StyleParts;
    // What a start tag may open of quoted text.
    enum class QuoteStart { none, container, replyHeader };
    // Where forwarded markers stand in the message's text tokens, lower-cased and joined; read once
    // per pass, when a quote first looks ahead.
    struct ForwardedMarkers {
        std::vector<std::size_t> textStarts;   // each text token's offset in the joined text, then its end
        std::vector<std::size_t> starts;       // each marker's offset, in order
        std::vector<std::size_t> nearestEnds;  // beside starts: the least end of the markers from there on
    };

    void writeWrapperOpening(const std::vector<HTMLAttribute>& htmlAttributes,
                             const std::vector<HTMLAttribute>& bodyAttributes);
    void handleText(const std::string& text);
    void handleRawText(const std::string& text);
    void handleStartTag(const HTMLStartTag& tag, std::size_t position);
    void handleEndTag(const HTMLEndTag& tag);
    bool closeImplicitlyBefore(std::string_view name);
    void closeOpenListItem(bool definitionItems);
    void writeImage(const std::vector<HTMLAttribute>& attributes);
    void writePlaceholder(const AttributeList& image, const StyleParts& style, double width, double height);
    // An element's background image of a pixel or two, allowed to load: a tracker like an image.
    void removeBackgroundTracker(StyleParts& style, const AttributeList& attributes);
    // An a element's href as a numbered link of the page, a fragment, or nothing.
    [[nodiscard]] std::optional<std::string> rewriteLink(std::string_view href);
    [[nodiscard]] static QuoteStart classifyQuote(std::string_view name, const std::vector<HTMLAttribute>& attributes);
    [[nodiscard]] bool shouldFoldQuote(std::size_t position);
    [[nodiscard]] const ForwardedMarkers& forwardedMarkers();
    // Opens the fold when the element starts a quote to fold; answers the element's closesQuote.
    bool openQuoteFold(std::string_view name, const std::vector<HTMLAttribute>& attributes, std::size_t position);
    // One attribute of an element through the allow-list; what survives goes into list and style.
    void applyAttribute(std::string_view name, std::string_view value, std::string_view element, AttributeList& list,
                        StyleParts& style);
    // A legacy colour as a dark-mode marker on the element and one rule per distinct colour.
    void recordColor(std::string_view value, bool foreground, AttributeList& list);
    // A background attribute's source as a background image, when the resolver allows it.
    void applyBackground(std::string_view source, StyleParts& style);
    void writeStartTag(std::string_view name, const AttributeList& list, const StyleParts& style);

    // Stack positions counted from the bottom; npos when absent.
    [[nodiscard]] std::size_t innermostTable() const noexcept;
    [[nodiscard]] std::size_t searchScope(bool (*isTarget)(std::string_view), bool (*isBoundary)(std::string_view)) const;
    [[nodiscard]] bool openIs(std::size_t position, std::uint16_t trait) const noexcept {
        return (stackTraits_[position] & trait) != 0;
    }
    void pushOpen(std::string_view name, bool closesQuote);
    void closeCurrent();
    void closeDownTo(std::size_t position);

    Options options_;
    std::vector<HTMLToken> tokens_;
    std::shared_ptr<ResourceResolver> resources_;
    CSSSanitizer css_;
    std::string output_;
    std::vector<OpenElement> stack_;
    std::vector<std::uint16_t> stackTraits_;  // beside stack_: each open element's traits, looked up once
    std::vector<LinkTarget> links_;
    std::unordered_map<std::string, std::size_t> linkIndexes_;  // index in links_ of each target URL
    std::set<std::string> trackedLinks_;
    std::vector<std::string> styleSheets_;
    std::map<std::string, std::string> colorRules_;
    std::vector<std::string> colorRuleOrder_;
    int removedTrackers_ = 0;
    std::set<std::string> blockedTrackerURLs_;
    bool declaresDarkScheme_ = false;
    bool hasCollapsedQuote_ = false;
    std::optional<std::string> skippedElement_;
    int skippedDepth_ = 0;
    std::optional<std::string> pendingRawElement_;
    std::optional<std::string> pendingStyleMedia_;
    std::size_t visibleTextBytes_ = 0;
    std::string recentText_;  // the last 160 characters of visible text, lower-cased
    int quoteDepth_ = 0;
    // The positions of the text tokens, so that a quote's look-ahead goes straight to its text.
    std::vector<std::size_t> textPositions_;
    std::optional<ForwardedMarkers> forwardedMarkers_;
    bool used_ = false;
};

}  // namespace velmo

template <>
struct std::hash<velmo::HTMLSanitizer::Options> {
    std::size_t operator()(const velmo::HTMLSanitizer::Options& options) const noexcept;
};
