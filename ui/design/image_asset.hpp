#pragma once
#include <optional>
#include <string_view>

namespace velmo {

// The SVG text of a named image of the interface library: the icons ("icon.trash.filled") and
// the brand images ("Mark", "LockupLetter1"). All are template images: only their coverage counts,
// the views tint them with the foreground colour. None when the library holds no such image.
[[nodiscard]] std::optional<std::string_view> imageAsset(std::string_view assetName);

}  // namespace velmo
