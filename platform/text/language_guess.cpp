#include "platform/text/language_guess.hpp"

#include <climits>
// CLD2's header uses printf-family declarations without including them itself.
#include <cstdio>

#include <cld2/public/compact_lang_det.h>
#include <cld2/public/encodings.h>

namespace velmo {

std::optional<LanguageGuess> mostLikelyLanguage(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const int length = text.size() > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(text.size());
    const CLD2::CLDHints hints{nullptr, "", CLD2::UNKNOWN_ENCODING, CLD2::UNKNOWN_LANGUAGE};
    CLD2::Language languages[3];
    int percents[3];
    double scores[3];
    int textBytes = 0;
    bool reliable = false;
    int validPrefix = 0;
    // The checking form: mail text comes from outside, and CLD2 reads past ill-formed bytes otherwise.
    CLD2::ExtDetectLanguageSummaryCheckUTF8(text.data(), length, true, &hints, 0, languages, percents, scores,
                                            nullptr, &textBytes, &reliable, &validPrefix);
    if (validPrefix < length) {
        // Read what is well formed, so one bad byte late in a mail does not blind the detector.
        if (validPrefix == 0) return std::nullopt;
        return mostLikelyLanguage(text.substr(0, static_cast<std::size_t>(validPrefix)));
    }
    const CLD2::Language top = languages[0];
    if (top == CLD2::UNKNOWN_LANGUAGE || top == CLD2::TG_UNKNOWN_LANGUAGE) return std::nullopt;
    return LanguageGuess{CLD2::LanguageCode(top), reliable ? percents[0] / 100.0 : 0.0};
}

}  // namespace velmo
