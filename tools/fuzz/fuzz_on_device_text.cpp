// What the on-device model is shown of a mail, and what is kept of its summary.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/dictation/on_device_text.hpp"
#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/language_guess.hpp"
#include "tools/fuzz/fuzz_contract.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace Text = velmo::OnDeviceText;
    const std::string_view input = velmo::fuzz::text(data, size);
    const auto [subject, rest] = velmo::fuzz::firstLineAndRest(input);

    if (const auto guess = velmo::mostLikelyLanguage(input)) {
        VELMO_FUZZ_EXPECT(!guess->code.empty());
        // A NaN confidence fails too, since both comparisons are then false.
        VELMO_FUZZ_EXPECT(guess->confidence >= 0 && guess->confidence <= 1);
    }
    // The first line fills the first two fields and the remainder the third.
    const velmo::OnDeviceMail mail{std::string(subject), std::string(subject), std::string(rest)};
    // The limit counts grapheme clusters, not bytes, so the text may be longer in bytes than the
    // number suggests.
    VELMO_FUZZ_EXPECT(velmo::graphemeCount(Text::mailText(mail)) <= velmo::OnDevicePolicy::mailTextLimit);
    if (const auto request = Text::summaryRequest(mail)) {
        VELMO_FUZZ_EXPECT(request->prompt.ends_with(Text::mailText(mail)));
        // A mail that gets a summary request must also get a classification request; the reverse
        // is not required.
        VELMO_FUZZ_EXPECT(Text::classificationRequest(mail).has_value());
    }
    // Both languages are tried on every input, whatever the guess above returned.
    for (const auto language : {velmo::OnDeviceLanguage::english, velmo::OnDeviceLanguage::german}) {
        // Here the raw input stands for the model's answer. No summary is an accepted result, but
        // an empty one is not.
        if (const auto summary = Text::cleanSummary(input, language)) {
            VELMO_FUZZ_EXPECT(!summary->empty());
            VELMO_FUZZ_EXPECT(velmo::graphemeCount(*summary) <= velmo::OnDevicePolicy::summaryLengthLimit);
            VELMO_FUZZ_EXPECT(summary->find("  ") == std::string::npos);
        }
    }
    return 0;
}
