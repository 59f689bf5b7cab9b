#include "ui/design/lockup.hpp"

#include <algorithm>

namespace velmo {

Lockup::Layer Lockup::markLayer() const { return Layer{std::string(markAssetName), 0, 0, mark.opacity, 0}; }

std::vector<Lockup::Layer> Lockup::letterLayers() const {
    std::vector<Layer> layers;
    const std::size_t count = std::min(letters.size(), letterCount);
    layers.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const IntroPlacement& letter = letters[i];
        layers.push_back(Layer{"LockupLetter" + std::to_string(i + 1), letter.x, letter.y, letter.opacity, letter.blur});
    }
    return layers;
}

}  // namespace velmo
