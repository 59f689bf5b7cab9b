// Writes the product site's token style sheet from the design tokens and the colour sets:
//   export_css [<colour-set folder> <style sheet>]
// Without arguments it reads ui/resources/Colors and rewrites docs/site/tokens.css of the source
// tree it was built from. A test fails while the committed sheet differs from what this writes.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/source-tree/source_tree.hpp"
#include "ui/design/token_css.hpp"

int main(int argc, char** argv) {
    if (argc != 1 && argc != 3) {
        std::fprintf(stderr, "usage: %s [<colour-set folder> <style sheet>]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path catalogue = argc == 3 ? argv[1] : velmo::sourceTreePath("ui/resources/Colors");
    const std::filesystem::path output = argc == 3 ? argv[2] : velmo::sourceTreePath("docs/site/tokens.css");
    std::string sheet;
    try {
        sheet = velmo::TokenCSS::styleSheet(catalogue);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    // Written beside the sheet and renamed over it, so a failed write leaves the old sheet whole.
    const std::filesystem::path partial = output.string() + ".partial";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file << sheet;
        if (!file.flush()) {
            std::fprintf(stderr, "cannot write %s\n", partial.c_str());
            return 1;
        }
    }
    std::error_code error;
    std::filesystem::rename(partial, output, error);
    if (error) {
        std::fprintf(stderr, "cannot replace %s: %s\n", output.c_str(), error.message().c_str());
        return 1;
    }
    return 0;
}
