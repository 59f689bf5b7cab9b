#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace velmo {

class Locale;

// Numbers written the way a locale writes them: its digits, its decimal sign and its grouping of
// thousands, and for an amount of a unit the unit's word at the chosen width ("5 min", "5 Min.",
// "1.2 MB"). The ICU formatter is made once, at construction, so make one and keep it for every
// number it writes. Copies share it; `string` may be called from any thread.
class NumberFormatter {
public:
    enum class Unit { second, minute, hour, day, byte, kilobyte, megabyte, gigabyte, terabyte };
    // How the unit is written: "5m", "5 min", "5 minutes" in English.
    enum class UnitWidth { narrow, abbreviated, wide };

    // Whole numbers with the locale's grouping ("12,345" in en_US, "12.345" in de_DE); a
    // fraction is rounded half to even.
    [[nodiscard]] static NumberFormatter integer(const Locale& locale);
    // An amount of `unit`, with at most `maximumFractionDigits` digits after the decimal sign
    // (trailing zeros dropped) and the locale's grouping.
    [[nodiscard]] static NumberFormatter unit(Unit unit, UnitWidth width, const Locale& locale,
                                              int maximumFractionDigits = 0);
    // A fraction as a whole percentage in the locale's form (0.42 gives "42%" in en_US, "42 %" in
    // de_DE); half to even.
    [[nodiscard]] static NumberFormatter percent(const Locale& locale);
    // Numbers written out in the locale's words ("zero", "null"), as the locale's spell-out rules
    // have them; a fraction is rounded half to even first.
    [[nodiscard]] static NumberFormatter spelledOut(const Locale& locale);

    [[nodiscard]] std::string string(std::int64_t value) const;
    [[nodiscard]] std::string string(double value) const;

private:
    struct Implementation;
    explicit NumberFormatter(std::shared_ptr<const Implementation> implementation) noexcept;
    std::shared_ptr<const Implementation> implementation_;
};

}  // namespace velmo
