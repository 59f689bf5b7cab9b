#pragma once
#include <cstddef>
#include <map>
#include <optional>
#include <string>

#include "core/content/parsed_body.hpp"

namespace velmo {

// One message body the engine loaded, for the writer to store.
struct StoredBody {
    std::string messageID{};
    std::optional<std::string> subject{};  // when the loader knows it; else the thread's is indexed
    ParsedBody body{};
    // An attachment's position in `body.attachments` (from 0) to the file the loader saved for it.
    std::map<std::size_t, std::string> paths{};

    bool operator==(const StoredBody&) const = default;
};

}  // namespace velmo
