// The search field's text and the list's filter chips: the query read from any text, its text
// form read back, the highlight of its terms, and each chip's edit read back by its own test.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/queries/search_query.hpp"
#include "tools/fuzz/fuzz_contract.hpp"
#include "ui/search/search_highlight.hpp"
#include "ui/search/search_input.hpp"

namespace {

bool isPlainASCII(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

void checkHighlight(const velmo::SearchQuery& query, std::string_view shown) {
    const std::vector<std::string> terms = velmo::SearchHighlight::terms(query.terms, query.from);
    std::size_t end = 0;
    for (const auto& range : velmo::SearchHighlight::ranges(terms, shown)) {
        VELMO_FUZZ_EXPECT(range.lowerBound >= end && range.lowerBound < range.upperBound);
        end = range.upperBound;
    }
    VELMO_FUZZ_EXPECT(end <= velmo::utf16Length(shown));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = velmo::fuzz::text(data, size);
    const auto [text, shown] = velmo::fuzz::firstLineAndRest(input);

    std::size_t previous = 0;
    for (const auto& token : velmo::SearchQuery::tokens(text)) {
        VELMO_FUZZ_EXPECT(token.range.lowerBound >= previous && token.range.lowerBound < token.range.upperBound);
        VELMO_FUZZ_EXPECT(token.range.upperBound <= text.size() && velmo::isValidUTF8(token.value));
        previous = token.range.upperBound;
    }
    const velmo::SearchQuery query(text);
    const std::string description = query.description();
    VELMO_FUZZ_EXPECT(velmo::isValidUTF8(description));
    // The text form reads back as the query unless a term or value holds a quote. Outside ASCII a
    // prepended character (U+0600 and the like) joins the space after it into one character,
    // which runs two pieces together; those texts are read but not held to it.
    const bool quoteless = std::none_of(text.begin(), text.end(), [](char c) { return c == '"'; }) &&
                           description.find("\xE2\x80\x9C") == std::string::npos &&
                           description.find("\xE2\x80\x9D") == std::string::npos &&
                           description.find("\xE2\x80\x9E") == std::string::npos;
    if (isPlainASCII(text) && quoteless) VELMO_FUZZ_EXPECT(velmo::SearchQuery(description) == query);
    checkHighlight(query, shown);

    if (!isPlainASCII(text)) return 0;
    const struct {
        void (*set)(velmo::SearchInput&, bool);
        bool (*isSet)(const velmo::SearchInput&);
    } chips[] = {
        {[](velmo::SearchInput& in, bool on) { in.setUnread(on); }, [](const velmo::SearchInput& in) { return in.isUnread(); }},
        {[](velmo::SearchInput& in, bool on) { in.setHasAttachment(on); },
         [](const velmo::SearchInput& in) { return in.hasAttachment(); }},
        {[](velmo::SearchInput& in, bool on) { in.setFrom(on ? std::optional<std::string>("ann b") : std::nullopt); },
         [](const velmo::SearchInput& in) { return in.from() == "ann b"; }},
        {[](velmo::SearchInput& in, bool on) { in.setPlace(on ? std::optional<std::string>("Sent") : std::nullopt); },
         [](const velmo::SearchInput& in) { return in.places() == std::vector<std::string>{"Sent"}; }},
    };
    for (const auto& chip : chips) {
        velmo::SearchInput field{std::string(text)};
        chip.set(field, true);
        VELMO_FUZZ_EXPECT(chip.isSet(field));
        chip.set(field, false);
        VELMO_FUZZ_EXPECT(!chip.isSet(field));
        chip.set(field, false);
        VELMO_FUZZ_EXPECT(!chip.isSet(field));
    }
    return 0;
}
