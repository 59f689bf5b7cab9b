#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// One address found in plain text: its bytes in the text and the URL it stands for. Addresses
// written from "www." on get an http scheme, e-mail addresses a mailto one.
struct DetectedLink {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string url;

    bool operator==(const DetectedLink&) const = default;
};

// Finds web addresses with a scheme ("scheme://…" and "mailto:…"), addresses from "www." on, and
// e-mail addresses in plain text, in text order, never overlapping. An address ends where text
// that cannot be part of one begins (white space, controls, < > " ` |); punctuation that usually
// ends a sentence (. , : ; ? ! *) and unmatched closing brackets or quotes stay outside it, while
// brackets the address itself opened stay inside. Bare domain names without "www." are not
// addresses here. Stateless: one detector serves every thread.
class LinkDetector {
public:
    [[nodiscard]] std::vector<DetectedLink> links(std::string_view text) const;
};

}  // namespace velmo
