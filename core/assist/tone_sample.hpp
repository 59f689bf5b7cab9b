#pragma once
#include <cstddef>
#include <functional>
#include <string>

#include "core/store/timestamp.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {

// One cleaned example of what the user wrote, as tone learning hands it to the writing help.
struct ToneSample {
    std::string text{};  // never blank, at most 2,000 characters
    Timestamp date{};    // the sent message's

    bool operator==(const ToneSample&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::ToneSample> {
    std::size_t operator()(const velmo::ToneSample& sample) const noexcept {
        return velmo::hashFields(sample.text, sample.date);
    }
};
