/*
 * Lists folders and reads files through a folder descriptor the caller has already opened and
 * keeps. Both listings walk a duplicate of it with readdir(), one from the start, the other from a
 * saved position and round to the start again. The file read opens a name relative to that
 * descriptor, checks what it opened, then reads up to a bound. Failures come back as empty or
 * partly filled results, with a reason for a refused file.
 */
#include "platform/files/folder_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <set>

#include "platform/text/utf8_text.hpp"

namespace velmo {

std::vector<std::string> folderEntries(int folder, std::size_t most) {
    std::vector<std::string> names;
    // closedir() closes this duplicate, so the caller's descriptor stays open. Both share one read
    // offset, which an earlier listing may have left at the end, hence the rewind before reading.
    const int listed = ::dup(folder);
    if (listed < 0) return names;
    DIR* directory = ::fdopendir(listed);
    if (directory == nullptr) {
        ::close(listed);
        return names;
    }
    ::rewinddir(directory);
    while (names.size() < most) {
        const dirent* entry = ::readdir(directory);
        if (entry == nullptr) break;
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(directory);
    return names;
}

// With entries a, b, c, d in that order and a position just after b, the first pass gives c and d
// and sets `end` to 2. The second pass adds a and b and stops on meeting c. With `most` at 2 the
// loop fills up before readdir() reports the end, so `end` stays empty.
FolderListing folderEntriesFrom(int folder, long position, std::size_t most) {
    FolderListing listing;
    const int listed = ::dup(folder);
    if (listed < 0) return listing;
    DIR* directory = ::fdopendir(listed);
    if (directory == nullptr) {
        ::close(listed);
        return listing;
    }
    std::set<std::string, std::less<>> before;
    // Whether the listing reached the end; from the start again it stops at the first entry listed.
    const auto readOn = [&](bool again) {
        while (listing.entries.size() < most) {
            const dirent* entry = ::readdir(directory);
            if (entry == nullptr) return true;
            const std::string_view name(entry->d_name);
            if (name == "." || name == "..") continue;
            if (again && before.contains(name)) return false;
            if (!again) before.emplace(name);
            listing.entries.push_back(FolderEntry{.name = std::string(name), .next = ::telldir(directory)});
        }
        return false;
    };
    ::rewinddir(directory);
    if (position != 0) ::seekdir(directory, position);
    if (readOn(false)) {
        listing.end = listing.entries.size();
        // A listing begun at 0 has already seen the folder from its start, so a second pass would
        // add nothing.
        if (position != 0) {
            ::rewinddir(directory);
            readOn(true);
        }
    }
    ::closedir(directory);
    return listing;
}

SharedFileRead readSharedFileAt(int folder, const std::string& name, std::size_t maxBytes) {
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer. The checks below use
    // fstat() on this descriptor, so they hold for the file being read even if the name is given
    // to another one meanwhile.
    const int descriptor = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno == ELOOP) return SharedFileRead{.bytes = {}, .problem = "it is a symbolic link", .signature = "link"};
        if (errno == ENOENT) return SharedFileRead{};
        return SharedFileRead{.bytes = {}, .problem = "it cannot be opened", .signature = std::to_string(errno)};
    }
    SharedFileRead read;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        read.problem = "it cannot be read";
    } else {
        read.size = static_cast<std::uint64_t>(status.st_size);
        read.signature = std::to_string(status.st_size) + ":" + std::to_string(status.st_mtim.tv_sec) + "." +
                         std::to_string(status.st_mtim.tv_nsec);
        if (!S_ISREG(status.st_mode)) read.problem = "it is not a regular file";
        else if (status.st_uid != ::geteuid()) read.problem = "it belongs to another user";
        else if (static_cast<std::uint64_t>(status.st_size) > maxBytes) read.problem = "it is over 1 MB";
    }
    if (read.problem == nullptr) {
        // The spare byte tells a finished file from a growing one: 10 bytes leave room for 1 more,
        // and the next read() returns 0. An empty file gives an empty string, not an absent one.
        std::string bytes(static_cast<std::size_t>(status.st_size) + 1, '\0');
        std::size_t length = 0;
        for (;;) {
            const auto got = ::read(descriptor, bytes.data() + length, bytes.size() - length);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                read.problem = "it cannot be read";
                break;
            }
            if (got == 0) break;
            length += static_cast<std::size_t>(got);
            // Grown while being read, past the cap: refused like a larger file.
            if (length >= bytes.size()) {
                if (length > maxBytes) {
                    read.problem = "it is over 1 MB";
                    break;
                }
                bytes.resize(std::min(bytes.size() * 2, maxBytes + 1));
            }
        }
        if (read.problem == nullptr) {
            bytes.resize(length);
            read.bytes = std::move(bytes);
        }
    }
    ::close(descriptor);
    return read;
}

std::string shownFileName(std::string_view name) {
    std::string shown = lossyUTF8(name);
    for (char& c : shown) {
        // Without the cast, a signed char would make the bytes of multi-byte UTF-8 letters
        // negative and turn them into question marks.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    return shown;
}

}  // namespace velmo
