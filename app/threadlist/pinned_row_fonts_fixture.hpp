#pragma once
// Row drawing with fonts the tests pin: a fontconfig of its own that knows only the DejaVu faces
// of one Debian package, so pictures do not depend on the fonts a machine has.
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <memory>
#include <string>

#include "app/threadlist/row_drawing.hpp"

namespace velmo {

inline constexpr const char* kPinnedRowFontsDirectory = "/usr/share/fonts/truetype/dejavu";

// The font map of the pinned fonts, made once; null when the package's fonts are missing.
[[nodiscard]] inline PangoFontMap* pinnedRowFontMap() {
    static PangoFontMap* map = [] () -> PangoFontMap* {
        if (g_file_test((std::string(kPinnedRowFontsDirectory) + "/DejaVuSans.ttf").c_str(), G_FILE_TEST_EXISTS) ==
            FALSE) {
            return nullptr;
        }
        const std::string conf = std::string(R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>)") + kPinnedRowFontsDirectory + R"(</dir>
  <alias binding="same"><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>serif</family><prefer><family>DejaVu Serif</family></prefer></alias>
  <alias binding="same"><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
</fontconfig>)";
        FcConfig* config = FcConfigCreate();
        if (FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(conf.c_str()), FcTrue) == FcFalse ||
            FcConfigBuildFonts(config) == FcFalse) {
            FcConfigDestroy(config);
            return nullptr;
        }
        PangoFontMap* made = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(made), config);
        FcConfigDestroy(config);
        return made;
    }();
    return map;
}

// Null when the package's fonts are missing.
[[nodiscard]] inline RowDrawing* pinnedRowDrawing() {
    static RowDrawing* drawing = pinnedRowFontMap() != nullptr ? new RowDrawing(pinnedRowFontMap()) : nullptr;
    return drawing;
}

}  // namespace velmo
