#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace velmo {

class Locale;

// Sizes of files in decimal units (1 kB is 1000 bytes) as a locale writes them: whole bytes by
// their word ("999 bytes"), the larger units by their symbols with the fraction digits that keep
// about three figures ("1 kB", "1.2 MB", "1.23 GB"); terabytes are the largest unit. ICU has no
// byte-count format of its own. The formatters are made once, at construction, so make one and
// keep it. Copies share them; `string` may be called from any thread.
class ByteCountFormatter {
public:
    // How a size of none reads: "zero bytes" within a sentence, or as a file's size on its own,
    // "Zero kB" (the locale's word for zero, capitalised, before its smallest file unit).
    enum class Zero { bytes, kilobytes };

    ByteCountFormatter(const Locale& locale, Zero zero);

    [[nodiscard]] std::string string(std::int64_t count) const;

private:
    struct Implementation;
    std::shared_ptr<const Implementation> implementation_;
};

}  // namespace velmo
