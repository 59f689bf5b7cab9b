// Writes the application's GTK style sheets into a C++ source compiled into the application, run
// by the build whenever a token or colour set changes:
//   gtk_sheets <colour-set folder> <output .cpp>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "ui/design/gtk_token_sheet.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <colour-set folder> <output .cpp>\n", argv[0]);
        return 2;
    }
    std::string source =
        "// Made by tools/tokens/gtk_sheets from the design tokens; not edited by hand.\n"
        "#include \"app/design/detail/token_sheets.hpp\"\n\n"
        "namespace velmo::detail {\n\n"
        "std::string_view generatedTokenSheet(Appearance appearance) noexcept {\n";
    try {
        const auto sets = velmo::TokenCSS::readColorSets(argv[1]);
        for (const velmo::Appearance appearance : velmo::GtkTokenSheet::appearances) {
            source += std::string("    if (appearance == Appearance{") + (appearance.isDark ? "true" : "false") + ", " +
                      (appearance.increasedContrast ? "true" : "false") + "}) {\n        return R\"velmo(" +
                      velmo::GtkTokenSheet::styleSheet(sets, appearance) + ")velmo\";\n    }\n";
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    source += "    return {};\n}\n\n}  // namespace velmo::detail\n";
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << source;
    if (!file.flush()) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
