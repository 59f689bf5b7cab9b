#pragma once
#include <string>

namespace velmo {

// The texts of dictation that the user hears or reads. Fixed English texts and pure builders.
class DictationWording {
public:
    DictationWording() = delete;

    // Announced when a dictation wrote its words: "Dictated one word", "Dictated 3 words".
    [[nodiscard]] static std::string dictated(int words);
};

}  // namespace velmo
