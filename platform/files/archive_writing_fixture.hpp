/*
 * Turns a list of plain entry descriptions into a .tar.xz file with libarchive, passing names,
 * link targets and modes on without judging them. Entries are written in the order given, which
 * matters for a hard link and its target. A failure to open the file or to write a header throws,
 * so a test does not go on with an archive lacking that entry.
 */
#pragma once
// Writes .tar.xz archives entry by entry for the unpacking tests, hostile entries included, which
// no tar program would write as asked.
#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmo {

struct ArchiveWritingEntry {
    enum class Kind { file, folder, symlink, hardlink, fifo };
    std::string name;
    std::string contents{};  // a file's bytes, or a link's target
    Kind kind = Kind::file;
    unsigned mode = 0644;
};

inline void writeTarXz(const std::filesystem::path& path, const std::vector<ArchiveWritingEntry>& entries) {
    std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(), &archive_write_free);
    archive_write_set_format_pax_restricted(writer.get());
    archive_write_add_filter_xz(writer.get());
    if (archive_write_open_filename(writer.get(), path.c_str()) != ARCHIVE_OK) {
        throw std::runtime_error("cannot write the test archive");
    }
    for (const auto& each : entries) {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), &archive_entry_free);
        archive_entry_set_pathname(entry.get(), each.name.c_str());
        // Sets the permission bits alone, set-user-ID and set-group-ID included; the file type
        // comes from the switch below.
        archive_entry_set_perm(entry.get(), each.mode);
        using Kind = ArchiveWritingEntry::Kind;
        switch (each.kind) {
            case Kind::file:
                archive_entry_set_filetype(entry.get(), AE_IFREG);
                // The size belongs to the header, which is written before the data, so it must be
                // known here and match the bytes that follow.
                archive_entry_set_size(entry.get(), static_cast<la_int64_t>(each.contents.size()));
                break;
            case Kind::folder:
                archive_entry_set_filetype(entry.get(), AE_IFDIR);
                break;
            case Kind::symlink:
                archive_entry_set_filetype(entry.get(), AE_IFLNK);
                archive_entry_set_symlink(entry.get(), each.contents.c_str());
                break;
            case Kind::hardlink:
                // A hard link is a regular file entry with a link target; it gets no size and no
                // data of its own.
                archive_entry_set_filetype(entry.get(), AE_IFREG);
                archive_entry_set_hardlink(entry.get(), each.contents.c_str());
                break;
            case Kind::fifo:
                archive_entry_set_filetype(entry.get(), AE_IFIFO);
                break;
        }
        if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK) {
            throw std::runtime_error("cannot write the test archive's entry " + each.name);
        }
        if (each.kind == Kind::file && !each.contents.empty()) {
            archive_write_data(writer.get(), each.contents.data(), each.contents.size());
        }
    }
    // Closing writes the end of the tar and the last compressed bytes, so the file is complete
    // only after this.
    archive_write_close(writer.get());
}

}  // namespace velmo
