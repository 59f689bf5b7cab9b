// The draft files folder as the user or another program may have shaped it: folders, files and
// symbolic links under and beside the root, then the draft's calls on a path the input names and
// the read of an attachment at that path. Nothing outside the root may be removed or written.
//
// Input: the path (relative to a scratch base holding "root" and "outside"), the wanted name and
// the draft id on the first three lines, then one entry a line: "d <path>", "f <path> <bytes>" or
// "l <path> <target>", paths relative to the base and targets too (a link never leaves the base).
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/content/mail_build_error.hpp"
#include "core/content/mail_builder.hpp"
#include "core/content/outgoing_mail.hpp"
#include "core/sending/draft_files.hpp"
#include "tools/fuzz/fuzz_scratch.hpp"

namespace {

namespace fs = std::filesystem;

std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> found;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        found.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return found;
}

// A path inside the base by its text, or nothing: the harness itself never reaches outside it.
std::optional<fs::path> inside(const fs::path& base, std::string_view relative) {
    if (relative.empty() || relative.front() == '/' || relative.find('\0') != std::string_view::npos) return std::nullopt;
    const fs::path path = (base / fs::path(relative)).lexically_normal();
    const fs::path back = path.lexically_relative(base);
    if (back.empty() || back.begin()->string() == "..") return std::nullopt;
    return path;
}

// The entries are made without following links the input made: the parent must really be inside.
bool parentReallyInside(const fs::path& base, const fs::path& path) {
    std::error_code error;
    const fs::path parent = fs::weakly_canonical(path.parent_path(), error);
    if (error) return false;
    const fs::path back = parent.lexically_relative(base);
    return !back.empty() && back.begin()->string() != "..";
}

void build(const fs::path& base, const std::vector<std::string_view>& entries) {
    std::error_code ignored;
    for (const std::string_view entry : entries) {
        if (entry.size() < 3 || entry[1] != ' ') continue;
        const std::string_view rest = entry.substr(2);
        const std::size_t space = rest.find(' ');
        const auto path = inside(base, rest.substr(0, space));
        if (!path || !parentReallyInside(base, *path)) continue;
        const std::string_view argument = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
        if (entry[0] == 'd') {
            fs::create_directory(*path, ignored);
        } else if (entry[0] == 'f' && !fs::exists(fs::symlink_status(*path, ignored))) {
            // A missing folder leaves the entry out.
            std::ofstream(*path, std::ios::binary) << argument;
        } else if (entry[0] == 'l') {
            if (const auto target = inside(base, argument)) fs::create_symlink(*target, *path, ignored);
        }
    }
}

bool isBelow(const fs::path& path, const fs::path& folder) {
    const fs::path back = path.lexically_relative(folder);
    return !back.empty() && back != "." && back.begin()->string() != "..";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string_view> input = lines(velmo::fuzz::text(data, size));
    if (input.size() < 3) return 0;
    const fs::path base = fs::canonical(velmo::fuzz::scratchFolder()) / "draft-files";
    std::error_code ignored;
    fs::remove_all(base, ignored);
    fs::create_directories(base / "outside");
    fs::create_directory(base / "root");
    ::chmod((base / "root").c_str(), 0700);
    const fs::path keep = base / "outside" / "keep";
    velmo::fuzz::writeFile(keep, "kept");
    build(base, std::vector<std::string_view>(input.begin() + 3, input.end()));

    const auto target = inside(base, input[0]);
    if (!target) return 0;
    const std::string path = target->string();
    const velmo::DraftFiles files(base / "root");

    if (const auto file = files.file(path)) {
        VELMO_FUZZ_EXPECT(file->size >= 0 && file->path == path);
        VELMO_FUZZ_EXPECT(file->filename.find('/') == std::string::npos);
    }
    try {
        const std::string bytes = velmo::MailBuilder::readAttachmentFile({.filename = "a", .path = path});
        VELMO_FUZZ_EXPECT(fs::is_regular_file(*target) && bytes == velmo::fuzz::readFile(*target));
    } catch (const velmo::MailBuildError& error) {
        VELMO_FUZZ_EXPECT(error.which() == velmo::MailBuildError::Case::attachmentMissing);
    }

    // A copy lands in the draft's own folder, really below the root, with the source's bytes.
    const std::optional<std::string> wanted = input[1].empty() ? std::nullopt : std::optional<std::string>(input[1]);
    try {
        const velmo::DraftFile copy = files.add(*target, wanted, input[2]);
        const fs::path real = fs::canonical(copy.path);
        VELMO_FUZZ_EXPECT(real.parent_path() == fs::canonical(files.directory(input[2])));
        VELMO_FUZZ_EXPECT(isBelow(real, base / "root") && !fs::is_symlink(copy.path));
        VELMO_FUZZ_EXPECT(velmo::fuzz::readFile(real) == velmo::fuzz::readFile(*target));
        VELMO_FUZZ_EXPECT(copy.filename.find('/') == std::string::npos && copy.filename != "." && copy.filename != "..");
    } catch (const fs::filesystem_error&) {
        // Refused: the folder could not be made or was not the user's private one, or no copy.
    }

    const bool contained = files.contains(path);
    files.remove(path);
    VELMO_FUZZ_EXPECT(velmo::fuzz::readFile(keep) == "kept");
    VELMO_FUZZ_EXPECT(fs::is_directory(base / "root"));
    if (contained) VELMO_FUZZ_EXPECT(!fs::exists(fs::symlink_status(*target, ignored)));
    return 0;
}
