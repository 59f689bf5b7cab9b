#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

namespace velmo {

// One dropped item as measured.
struct DropCandidate {
    std::string name{};     // the last component of its path
    std::int64_t size = 0;  // bytes; 0 when unknown, and for folders
    bool isFolder = false;
    // A FIFO, socket or device: reading one to attach it could block or never end.
    bool isSpecial = false;

    DropCandidate() = default;
    DropCandidate(std::string name, std::int64_t size, bool isFolder, bool isSpecial = false)
        : name(std::move(name)), size(size), isFolder(isFolder), isSpecial(isSpecial) {}
    // Measures the item on disk; a link counts as what it points to. An item that cannot be
    // read is a file of 0 bytes: the send checks measure every file again before it goes.
    explicit DropCandidate(const std::filesystem::path& path);

    bool operator==(const DropCandidate&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::DropCandidate> {
    std::size_t operator()(const velmo::DropCandidate& candidate) const noexcept;
};
