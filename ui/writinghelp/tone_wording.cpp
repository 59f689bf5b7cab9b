/*
 * Builds the tone settings' sentences that depend on a count, a date or the model's phase; the
 * fixed ones are constants in the header. Each function works from its arguments and constant
 * texts and keeps no state. Counts go through std::to_string, which adds no grouping separators.
 */
#include "ui/writinghelp/tone_wording.hpp"

#include <variant>

#include "platform/format/date_formatter.hpp"
#include "ui/writinghelp/writing_help_wording.hpp"

namespace velmo {

std::string ToneWording::sendNotice(std::int64_t count) {
    if (count == 0) return "Needs sent mail on this computer. Nothing is sent.";
    if (count == 1) return "Sends your last sent mail, without quotes or addresses, to Anthropic once.";
    return "Sends your last " + std::to_string(count) + " sent mails, without quotes or addresses, to Anthropic once.";
}

std::string ToneWording::learnedLine(std::chrono::system_clock::time_point on, std::int64_t count,
                                     const Calendar& calendar, const Locale& locale) {
    std::string line = "Learned on " + DateFormatter("yMMMd", locale, calendar).string(on);
    // Only 1 has its own wording; 0 takes the plural branch and reads "from 0 mails".
    if (count == 1) return line + " from one mail";
    return line + " from " + std::to_string(count) + " mails";
}

std::string ToneWording::progress(std::int64_t characters) {
    // Zero or a negative number gives the line without a count, so it does not read "0
    // characters".
    if (characters < 1) return "Reading your mails";
    return "Reading your mails, " + std::to_string(characters) + " characters so far";
}

std::optional<std::string> ToneWording::failure(const ToneProfileModel::Phase& phase) {
    using Phase = ToneProfileModel::Phase;
    // The reason held by Incomplete is not consulted, so different reasons give the same sentence.
    if (std::holds_alternative<Phase::Incomplete>(phase.value)) {
        return "The answer was cut short, so nothing was changed. Try again.";
    }
    if (const auto* failed = std::get_if<Phase::Failed>(&phase.value)) {
        // The writing help's own words for its failures: the same request failing the same way.
        return std::string(WritingHelpWording::failureText(failed->error));
    }
    if (const auto* simple = std::get_if<Phase::Simple>(&phase.value)) {
        switch (*simple) {
            case Phase::Simple::idle: return std::nullopt;
            case Phase::Simple::nothingToLearn: return std::string(noSentMail);
            case Phase::Simple::declined: return "Anthropic declined to describe the tone. Nothing was changed.";
            case Phase::Simple::unavailable: return "Turn on the writing help to learn your tone.";
        }
    }
    // Reached by phases that match none of the tests above, such as learning: no text at all,
    // which differs from a present but empty string.
    return std::nullopt;
}

}  // namespace velmo
