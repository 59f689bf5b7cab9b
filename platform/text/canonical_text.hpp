#pragma once
#include <string>
#include <string_view>

namespace velmo {

// Text compared as people read it: canonically equivalent sequences (a precomposed "é" and "e"
// followed by U+0301) are the same text, while letter case still matters.

// The composed form (Unicode normalisation form C); ASCII and text already composed come back
// unchanged, and so does text that is not valid UTF-8.
std::string canonicalComposition(std::string_view text);

bool canonicallyEquivalent(std::string_view first, std::string_view second);

}  // namespace velmo
