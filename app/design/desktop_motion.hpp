#pragma once

namespace velmo {

// The desktop's reduce-motion setting: GTK's animations switched off.
[[nodiscard]] bool desktopReducesMotion();

}  // namespace velmo
