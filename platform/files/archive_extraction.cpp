/*
 * Unpacks a tar archive through libarchive into a staging folder and renames that folder to the
 * destination as the last step. The loop in unpack takes one header at a time through check, then
 * the disk writer, then copyData for the bytes. Entries are judged as they are reached, so earlier
 * ones may already be on disk when a later one is refused; the catch in extractArchiveSafely then
 * removes the staging folder and passes the exception on.
 */
#include "platform/files/archive_extraction.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <system_error>

namespace velmo {
namespace {

using ReadArchive = std::unique_ptr<archive, decltype(&archive_read_free)>;
using WriteArchive = std::unique_ptr<archive, decltype(&archive_write_free)>;

[[noreturn]] void refuse(const std::string& text) { throw ArchiveError(text); }

std::string inQuotes(std::string_view name) { return "\"" + std::string(name) + "\""; }

// A relative path whose every step stays inside: no leading "/", no "..", nothing empty.
bool staysInside(const std::filesystem::path& path) {
    if (path.empty() || path.is_absolute() || path.has_root_name()) return false;
    for (const auto& step : path) {
        // Whole steps are compared, so "a..b" passes, while "bin/../x" is refused although it
        // would end up inside.
        if (step == "..") return false;
    }
    return true;
}

// A symbolic link's target read from the folder of the link: whether it stays inside the tree,
// by counting its steps up against the depth it starts at.
bool linkStaysInside(const std::filesystem::path& link, const std::filesystem::path& target) {
    if (target.empty() || target.is_absolute()) return false;
    // The link "bin/notes" starts at depth 1. Its target "../share/velmo/notes.md" goes to 0 and
    // back up to 3, so it stays; "../../etc" reaches -1 at its second step and is refused.
    long depth = 0;
    for (const auto& step : link.parent_path()) {
        if (step != "." && !step.empty()) ++depth;
    }
    for (const auto& step : target) {
        if (step == "..") {
            if (--depth < 0) return false;
        } else if (step != "." && !step.empty()) {
            ++depth;
        }
    }
    return true;
}

// Throws at the first rule an entry breaks. It must see the name as the archive gives it, before
// unpack puts the staging folder in front and makes it absolute.
void check(const std::string& name, archive_entry* entry) {
    const std::filesystem::path path(name);
    if (!staysInside(path)) refuse("The archive holds " + inQuotes(name) + ", which would land outside it.");
    const mode_t mode = archive_entry_mode(entry);
    if ((mode & (S_ISUID | S_ISGID)) != 0) {
        refuse("The archive holds " + inQuotes(name) + ", which would run with another user's rights.");
    }
    // Asked before the file type, since a hard link entry can carry the type of a regular file.
    // Its target is a path from the archive's root, not from the link's folder, so staysInside
    // judges it rather than linkStaysInside.
    if (const char* hardlink = archive_entry_hardlink(entry)) {
        if (!staysInside(hardlink)) refuse("The archive links " + inQuotes(name) + " outside it.");
        return;
    }
    switch (archive_entry_filetype(entry)) {
        case AE_IFREG:
        case AE_IFDIR:
            return;
        case AE_IFLNK: {
            const char* target = archive_entry_symlink(entry);
            if (!target || !linkStaysInside(path, target)) {
                refuse("The archive links " + inQuotes(name) + " outside it.");
            }
            return;
        }
        default:
            refuse("The archive holds " + inQuotes(name) + ", which is neither a file, a folder nor a link.");
    }
}

void copyData(archive* reader, archive* writer, const std::string& name) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        const int status = archive_read_data_block(reader, &block, &size, &offset);
        if (status == ARCHIVE_EOF) return;
        if (status != ARCHIVE_OK) refuse("The archive is damaged at " + inQuotes(name) + ".");
        // The offset goes along with each block, so the gaps of a sparse file stay in their
        // places.
        if (archive_write_data_block(writer, block, size, offset) != ARCHIVE_OK) {
            refuse("The archive could not write " + inQuotes(name) + ": " + archive_error_string(writer));
        }
    }
}

void unpack(const std::filesystem::path& archivePath, const std::filesystem::path& into) {
    ReadArchive reader(archive_read_new(), &archive_read_free);
    WriteArchive writer(archive_write_disk_new(), &archive_write_free);
    if (!reader || !writer) refuse("The archive could not be read.");
    archive_read_support_format_tar(reader.get());
    archive_read_support_filter_all(reader.get());
    // Links already on the way and ".." are refused again by libarchive itself; owners are never
    // taken from the archive, and the umask narrows the modes.
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                     ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    if (archive_read_open_filename(reader.get(), archivePath.c_str(), 64 * 1024) != ARCHIVE_OK) {
        refuse("The archive could not be read.");
    }
    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF) break;
        // Anything but ARCHIVE_OK stops the unpacking here, libarchive's warnings included.
        if (status != ARCHIVE_OK) refuse("The archive is damaged.");
        const char* raw = archive_entry_pathname(entry);
        // A missing name becomes an empty one, which check refuses.
        const std::string name = raw ? raw : "";
        check(name, entry);
        archive_entry_set_pathname(entry, (into / name).c_str());
        // The hard link's target moves under the staging folder like the name does. A symbolic
        // link's target stays as written, since it is read from the link's own folder.
        if (const char* hardlink = archive_entry_hardlink(entry)) {
            archive_entry_set_hardlink(entry, (into / hardlink).c_str());
        }
        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK) {
            refuse("The archive could not write " + inQuotes(name) + ": " + archive_error_string(writer.get()));
        }
        if (archive_entry_size(entry) > 0) copyData(reader.get(), writer.get(), name);
        if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK) {
            refuse("The archive could not write " + inQuotes(name) + ": " + archive_error_string(writer.get()));
        }
    }
    // libarchive puts off some folder modes and times until the close, so its result counts as
    // much as an entry's.
    if (archive_write_close(writer.get()) != ARCHIVE_OK) refuse("The archive could not finish its files.");
}

}  // namespace

void extractArchiveSafely(const std::filesystem::path& archive, const std::filesystem::path& destination) {
    std::error_code error;
    // symlink_status does not follow links, so even a dangling link at the destination counts as
    // taken. A path that cannot be examined is refused too, as its type is then not not_found.
    if (std::filesystem::symlink_status(destination, error).type() != std::filesystem::file_type::not_found) {
        refuse("The update's folder " + inQuotes(destination.string()) + " is there already.");
    }
    // Being in the same parent folder lets the rename move the tree in one step. For "1.5" the
    // pattern is ".1.5.unpacking-XXXXXX", whose last six letters mkdtemp replaces in the string
    // itself.
    std::string pattern = (destination.parent_path() / ("." + destination.filename().string() + ".unpacking-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) refuse("The archive could not make a folder beside " + inQuotes(destination.string()) + ".");
    const std::filesystem::path staging(pattern);
    try {
        unpack(archive, staging);
        ::chmod(staging.c_str(), 0755);
        std::filesystem::rename(staging, destination);
    } catch (...) {
        // The error_code form keeps a failed removal from replacing the exception being passed on.
        std::filesystem::remove_all(staging, error);
        throw;
    }
}

}  // namespace velmo
