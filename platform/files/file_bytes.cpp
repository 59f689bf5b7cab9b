#include "platform/files/file_bytes.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace velmo {

namespace {

// Closes the descriptor however the read ends.
struct FileBytesDescriptor {
    int value = -1;
    ~FileBytesDescriptor() {
        if (value >= 0) ::close(value);
    }
};

std::optional<std::vector<std::uint8_t>> readFileBytesUnmapped(int descriptor) {
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count == 0) return bytes;
        if (count < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        bytes.insert(bytes.end(), buffer, buffer + count);
    }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> readFileBytes(const std::filesystem::path& path) noexcept {
    try {
        FileBytesDescriptor descriptor{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
        if (descriptor.value < 0) return std::nullopt;
        struct stat status {};
        if (::fstat(descriptor.value, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
        const auto size = static_cast<std::size_t>(status.st_size);
        if (size == 0) return readFileBytesUnmapped(descriptor.value);
        void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor.value, 0);
        if (mapped == MAP_FAILED) return readFileBytesUnmapped(descriptor.value);
        const auto* begin = static_cast<const std::uint8_t*>(mapped);
        std::optional<std::vector<std::uint8_t>> bytes;
        try {
            bytes.emplace(begin, begin + size);
        } catch (...) {
            // Only the copy's allocation can throw here: a file too large to hold reads as unreadable,
            // as the callers already expect of a file that cannot be opened.
            ::munmap(mapped, size);
            return std::nullopt;
        }
        ::munmap(mapped, size);
        return bytes;
    } catch (...) {
        // Only running out of memory throws here: no bytes, as for a file that cannot be read.
        return std::nullopt;
    }
}

}  // namespace velmo
