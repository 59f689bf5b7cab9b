#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace velmo {

class Locale;

// The texts of the drop wells. Counts are plain decimals; byte counts are the composer's.
class DropWording {
public:
    DropWording() = delete;

    static constexpr std::string_view folders = "Folders can\u2019t be attached. Drop the files in it.";
    static constexpr std::string_view onlyFiles = "Only files can be attached.";

    [[nodiscard]] static std::string attach(std::int64_t count);
    [[nodiscard]] static std::string newMail(std::int64_t count);
    [[nodiscard]] static std::string tooLargeToAttach(std::int64_t size, std::int64_t limit, const Locale& locale);
    [[nodiscard]] static std::string tooLargeToSend(std::int64_t total, std::int64_t limit, const Locale& locale);
};

}  // namespace velmo
