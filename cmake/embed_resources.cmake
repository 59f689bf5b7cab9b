# Writes a C++ source that holds every file under ROOT (except sources) as bytes, with the one
# lookup of ui/resources/ui_resource.hpp over them. Called with -DROOT=<folder> -DOUTPUT=<file>.
file(GLOB_RECURSE resources RELATIVE ${ROOT} ${ROOT}/*)
list(FILTER resources EXCLUDE REGEX "\\.(cpp|hpp)$")
list(SORT resources)
set(arrays "")
set(rows "")
set(index 0)
foreach(resource IN LISTS resources)
  file(READ ${ROOT}/${resource} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(APPEND arrays "constexpr char kUiResource${index}[] = {${bytes} '\\0'};\n")
  string(APPEND rows "    {\"${resource}\", std::string_view(kUiResource${index}, ${size})},\n")
  math(EXPR index "${index} + 1")
endforeach()
set(text "// Made by cmake/embed_resources.cmake from ui/resources; not edited by hand.
#include \"ui/resources/ui_resource.hpp\"

#include <string>
#include <utility>

namespace velmo {
namespace {

${arrays}
constexpr std::pair<std::string_view, std::string_view> kUiResources[] = {
${rows}    {\"\", std::string_view()},
};

}  // namespace

std::optional<std::string_view> uiResource(std::string_view name, std::string_view extension,
                                           std::string_view subfolder) {
    std::string path(subfolder);
    if (!path.empty()) path += '/';
    path += name;
    path += '.';
    path += extension;
    for (const auto& [resourcePath, bytes] : kUiResources) {
        if (!resourcePath.empty() && resourcePath == path) return bytes;
    }
    return std::nullopt;
}

std::vector<std::pair<std::string, std::string_view>> uiResourceFolder(std::string_view subfolder) {
    std::vector<std::pair<std::string, std::string_view>> files;
    const std::string prefix = std::string(subfolder) + '/';
    for (const auto& [resourcePath, bytes] : kUiResources) {
        if (!resourcePath.starts_with(prefix)) continue;
        const std::string_view name = resourcePath.substr(prefix.size());
        if (name.find('/') == std::string_view::npos) files.emplace_back(std::string(name), bytes);
    }
    return files;
}

}  // namespace velmo
")
# Rewritten only when changed, so a rebuild does not recompile it for nothing.
file(CONFIGURE OUTPUT ${OUTPUT} CONTENT "${text}" @ONLY)
