#pragma once
// Every text of the tone-profile settings, word for word. Numbers are plain digits without
// grouping.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/writinghelp/tone_profile_model.hpp"

namespace velmo {

class Calendar;
class Locale;

struct ToneWording {
    ToneWording() = delete;

    static constexpr std::string_view learnTitle = "Learn my tone";
    static constexpr std::string_view explanation =
        "A few lines on how you write, learned from your sent mail. Polish and My tone follow them. You can change "
        "them here.";
    static constexpr std::string_view learned = "Tone learned";
    static constexpr std::string_view deleted = "Tone profile deleted";
    static constexpr std::string_view deleteTitle = "Delete";
    static constexpr std::string_view placeholder =
        "No tone learned yet. Learn it from your sent mail, or describe how you write.";
    static constexpr std::string_view noSentMail = "No sent mail with your own words is on this computer yet.";
    // A learned profile that the store did not keep, and a profile the store still holds after a
    // delete: shown under the account in place of the success.
    static constexpr std::string_view saveFailed = "Couldn\u2019t save the tone. Try again.";
    static constexpr std::string_view deleteFailed = "Couldn\u2019t delete the tone profile. Try again.";

    // Under each account and as the learn button's spoken hint.
    [[nodiscard]] static std::string sendNotice(std::int64_t count);
    // Under a learned profile: "Learned on Dec 29, 2026 from 12 mails", the day without a time.
    [[nodiscard]] static std::string learnedLine(std::chrono::system_clock::time_point on, std::int64_t count,
                                                 const Calendar& calendar, const Locale& locale);
    // In place of the learn button while learning.
    [[nodiscard]] static std::string progress(std::int64_t characters);
    // Under the account; none while learning or idle, the empty text for a cancelled engine.
    [[nodiscard]] static std::optional<std::string> failure(const ToneProfileModel::Phase& phase);
};

}  // namespace velmo
