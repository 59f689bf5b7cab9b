#include "ui/design/image_asset.hpp"

#include "ui/resources/ui_resource.hpp"

namespace velmo {

std::optional<std::string_view> imageAsset(std::string_view assetName) {
    if (auto icon = uiResource(assetName, "svg", "Icons")) return icon;
    return uiResource(assetName, "svg", "Brand");
}

}  // namespace velmo
