#include "ui/writinghelp/dictation_wording.hpp"

namespace velmo {

std::string DictationWording::dictated(int words) {
    if (words == 1) return "Dictated one word";
    return "Dictated " + std::to_string(words) + " words";
}

}  // namespace velmo
