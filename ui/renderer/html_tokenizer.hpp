#pragma once
// A small, forgiving HTML tokenizer for mail: one forward pass over the UTF-8 bytes, no tree, no
// insertion modes, no errors. What it cannot read either stays text or is dropped; an unterminated
// tag, quoted value or bogus comment ends the list there and the rest of the input is dropped.
// Every string it hands out is valid UTF-8 (ill-formed sequences become U+FFFD).
#include <string_view>
#include <vector>

#include "ui/renderer/html_token.hpp"

namespace velmo {

// The tokens of `html` in input order; empty input gives none. Pure: safe on any thread.
[[nodiscard]] std::vector<HTMLToken> tokenize(std::string_view html);

}  // namespace velmo
