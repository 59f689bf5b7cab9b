#include "ui/design/token_css.hpp"

#include <fstream>
#include <locale>
#include <nlohmann/json.hpp>
#include <sstream>

namespace velmo {
namespace {

using ColorSetFile = TokenCSS::ColorSet::File;

// A component's text as a number: the whole text, read in the classic locale whatever the process's.
std::optional<double> colorComponent(const std::map<std::string, std::string>& components, const char* key) {
    const auto found = components.find(key);
    if (found == components.end() || found->second.empty()) return std::nullopt;
    std::istringstream text(found->second);
    text.imbue(std::locale::classic());
    double value = 0;
    text >> std::noskipws >> value;
    if (text.fail() || !text.eof()) return std::nullopt;
    return value;
}

bool hasAppearance(const ColorSetFile::Entry& entry, std::string_view appearance, std::string_view value) {
    if (!entry.appearances) return false;
    for (const auto& candidate : *entry.appearances) {
        if (candidate.appearance == appearance && candidate.value == value) return true;
    }
    return false;
}

ColorSetFile decodeColorSetFile(std::string_view contents) {
    const nlohmann::json json = nlohmann::json::parse(contents);
    ColorSetFile file;
    for (const nlohmann::json& item : json.at("colors")) {
        ColorSetFile::Entry entry;
        if (const auto appearances = item.find("appearances"); appearances != item.end() && !appearances->is_null()) {
            entry.appearances.emplace();
            for (const nlohmann::json& appearance : *appearances) {
                entry.appearances->push_back(
                    {appearance.at("appearance").get<std::string>(), appearance.at("value").get<std::string>()});
            }
        }
        const nlohmann::json& color = item.at("color");
        entry.color.colorSpace = color.at("color-space").get<std::string>();
        entry.color.components = color.at("components").get<std::map<std::string, std::string>>();
        file.colors.push_back(std::move(entry));
    }
    return file;
}

}  // namespace

TokenCSS::ExportError::ExportError(Case which, std::string assetName)
    : std::runtime_error("Color set " + assetName + " is not an sRGB color set this export can read"),
      which_(which),
      assetName_(std::move(assetName)) {}

TokenCSS::ColorSet TokenCSS::readColorSet(std::string_view assetName, std::string_view contents) {
    const auto unreadable = [&] { return ExportError(ExportError::Case::unreadableColorSet, std::string(assetName)); };
    ColorSetFile file;
    try {
        file = decodeColorSetFile(contents);
    } catch (const nlohmann::json::exception&) {
        throw unreadable();
    }
    std::map<std::string, RGBA> variants;
    for (const auto& entry : file.colors) {
        if (entry.color.colorSpace != "srgb" || entry.color.components.empty()) throw unreadable();
        const auto red = colorComponent(entry.color.components, "red");
        const auto green = colorComponent(entry.color.components, "green");
        const auto blue = colorComponent(entry.color.components, "blue");
        const auto alpha = colorComponent(entry.color.components, "alpha");
        if (!red || !green || !blue || !alpha) throw unreadable();
        std::string key = hasAppearance(entry, "luminosity", "dark") ? "dark" : "light";
        if (hasAppearance(entry, "contrast", "high")) key += "-high";
        variants[key] = RGBA{*red, *green, *blue, *alpha};
    }
    const auto variant = [&](const char* key) -> std::optional<RGBA> {
        const auto found = variants.find(key);
        if (found == variants.end()) return std::nullopt;
        return found->second;
    };
    const auto light = variant("light");
    if (!light) throw unreadable();
    return ColorSet{*light, variant("dark").value_or(*light), variant("light-high"), variant("dark-high")};
}

TokenCSS::ColorSet TokenCSS::readColorSet(const std::filesystem::path& catalogue, ColorToken token) {
    const std::string assetName(rawValue(token));
    std::ifstream file(catalogue / (assetName + ".colorset") / "Contents.json", std::ios::binary);
    if (!file.is_open()) throw ExportError(ExportError::Case::unreadableColorSet, assetName);
    std::stringstream contents;
    contents << file.rdbuf();
    return readColorSet(assetName, contents.str());
}

}  // namespace velmo
