#pragma once
#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "ui/design/color_token.hpp"
#include "ui/design/token_css.hpp"

namespace velmo {

// One colour set as its file holds it: the asset name and the text of its Contents.json.
struct ColorSetSource {
    std::string_view assetName;
    std::string_view contents;
};

// The colour sets of the tokens, each read once when the catalogue is made. A token whose set is
// missing or cannot be read has none (a defect of the asset folder): it is logged here once, and
// draws as opaque black.
class AssetCatalogue {
public:
    explicit AssetCatalogue(std::span<const ColorSetSource> sources);

    // The token's set; none when it is missing or unreadable.
    [[nodiscard]] const TokenCSS::ColorSet* colorSet(ColorToken token) const noexcept;

private:
    std::array<std::optional<TokenCSS::ColorSet>, allCases<ColorToken>().size()> sets_;
};

// Where the interface library's assets are found: its colour sets are resources compiled into it
// (ui/resources/Colors), read into one catalogue on first use and kept for the life of the process.
class BundleFinder {
public:
    [[nodiscard]] static const AssetCatalogue& assets();
};

}  // namespace velmo
