#pragma once
#include <memory>
#include <string>
#include <vector>

namespace velmo {

class Locale;

// Items joined the way a locale writes a list of things that all hold ("A, B, and C" in en_US,
// "A, B und C" in de_DE): the and-list at its standard width. The ICU formatter is made once, at
// construction, so make one and keep it. Copies share it; `string` may be called from any thread.
class ListFormatter {
public:
    [[nodiscard]] static ListFormatter conjunction(const Locale& locale);

    // No items give the empty text, one item itself.
    [[nodiscard]] std::string string(const std::vector<std::string>& items) const;

private:
    struct Implementation;
    explicit ListFormatter(std::shared_ptr<const Implementation> implementation) noexcept;
    std::shared_ptr<const Implementation> implementation_;
};

}  // namespace velmo
