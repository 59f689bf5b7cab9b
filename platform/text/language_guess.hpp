#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace velmo {

// What the language detector makes of a text: the language it finds most of, and how sure it is.
struct LanguageGuess {
    std::string code;  // ISO 639-1 where the language has one: "en", "de", "fr"
    // The share of the text in that language (0 to 1) when the detector calls the result
    // reliable, else 0: a short or mixed text earns no confidence.
    double confidence = 0;

    bool operator==(const LanguageGuess&) const = default;
};

// The most likely language of UTF-8 text (CLD2's top language, plain text, no hints); none when
// it places the text in no language, as for empty or letterless text. Only the well-formed UTF-8
// before an ill-formed sequence is read.
[[nodiscard]] std::optional<LanguageGuess> mostLikelyLanguage(std::string_view text);

}  // namespace velmo
