/*
 * Parses the compiled-in colour sets once into an array with one slot for each token, so a later
 * lookup is only an index and an empty check. `BundleFinder::assets` gathers the texts, the
 * constructor parses them and logs what it cannot use, and `colorSet` hands out pointers into the
 * array.
 */
#include "ui/design/asset_catalogue.hpp"

#include <string>
#include <vector>

#include "platform/log/logger.hpp"
#include "ui/resources/ui_resource.hpp"

namespace velmo {
namespace {

const Logger& assetLogger() {
    static const Logger logger("velmo", "Design");
    return logger;
}

// The enumerators count up from 0 without gaps, which makes the value a valid index into `sets_`.
std::size_t tokenIndex(ColorToken token) noexcept { return static_cast<std::size_t>(token); }

}  // namespace

AssetCatalogue::AssetCatalogue(std::span<const ColorSetSource> sources) {
    for (const ColorSetSource& source : sources) {
        const auto token = fromRaw<ColorToken>(source.assetName);
        if (!token) continue;
        try {
            sets_[tokenIndex(*token)] = TokenCSS::readColorSet(source.assetName, source.contents);
        } catch (const TokenCSS::ExportError& error) {
            // Parsing throws before the assignment, so a set from an earlier source of the same
            // name would otherwise stay.
            sets_[tokenIndex(*token)].reset();
            assetLogger().error("%{public}s; it draws as opaque black", error.what());
        }
    }
    for (const ColorToken token : allCases<ColorToken>()) {
        if (sets_[tokenIndex(token)]) continue;
        // An empty slot whose token a source did name was already logged as unreadable.
        bool named = false;
        for (const ColorSetSource& source : sources) named = named || source.assetName == rawValue(token);
        if (!named) assetLogger().error("Color set %{public}s is missing; it draws as opaque black", rawValue(token));
    }
}

const TokenCSS::ColorSet* AssetCatalogue::colorSet(ColorToken token) const noexcept {
    const auto& set = sets_[tokenIndex(token)];
    return set ? &*set : nullptr;
}

const AssetCatalogue& BundleFinder::assets() {
    static const AssetCatalogue catalogue = [] {
        std::vector<ColorSetSource> sources;
        for (const ColorToken token : allCases<ColorToken>()) {
            const std::string folder = "Colors/" + std::string(rawValue(token)) + ".colorset";
            if (const auto contents = uiResource("Contents", "json", folder)) {
                sources.push_back({rawValue(token), *contents});
            }
        }
        return AssetCatalogue(sources);
    }();
    return catalogue;
}

}  // namespace velmo
