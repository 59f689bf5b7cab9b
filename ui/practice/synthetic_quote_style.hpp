#pragma once
#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

// The shape in which a reply carries the message it answers: three common mail programs, each in
// an English and a German variant, so the content rules and the renderer's quote folding meet
// every shape in practice threads.
class SyntheticQuoteStyle {
public:
    enum Case { gmail, appleMail, outlook, gmailGerman, appleMailGerman, outlookGerman };

    // The message being answered.
    struct Quoted {
        Participant from{};
        std::vector<Participant> to{};
        std::chrono::system_clock::time_point date{};
        std::string subject{};
        std::string text{};  // that message's own text

        bool operator==(const Quoted&) const = default;
    };

    static constexpr std::array<Case, 6> allCases = {gmail, appleMail, outlook, gmailGerman, appleMailGerman,
                                                     outlookGerman};

    constexpr SyntheticQuoteStyle(Case value) noexcept : value_(value) {}  // NOLINT: a case is a style
    [[nodiscard]] constexpr Case value() const noexcept { return value_; }

    // The whole body of the reply: the own text, the signature when given, then this style's
    // header and the quoted message. Dates show in UTC whatever the user's zone.
    [[nodiscard]] std::string reply(std::string_view text, const Quoted& quoted,
                                    std::optional<std::string_view> signature = std::nullopt) const;

    constexpr bool operator==(const SyntheticQuoteStyle&) const = default;

private:
    Case value_;
};

// A date in UTC through a Unicode (UTS #35) date pattern with the given locale. One formatter is
// kept per pattern for the life of the process, so a pattern is used with one locale only.
[[nodiscard]] std::string syntheticDateString(std::chrono::system_clock::time_point date, std::string_view format,
                                              std::string_view locale);

}  // namespace velmo

template <>
struct std::hash<velmo::SyntheticQuoteStyle> {
    std::size_t operator()(velmo::SyntheticQuoteStyle style) const noexcept {
        return std::hash<int>{}(static_cast<int>(style.value()));
    }
};
