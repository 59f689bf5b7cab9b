#include "core/sending/snooze_preset.hpp"

#include "platform/hash/hash_fields.hpp"

std::size_t std::hash<velmo::SnoozePreset>::operator()(const velmo::SnoozePreset& preset) const noexcept {
    return velmo::hashFields(velmo::rawValue(preset.id), preset.title, preset.date.time_since_epoch().count());
}

std::size_t std::hash<velmo::TimePreset>::operator()(const velmo::TimePreset& preset) const noexcept {
    return velmo::hashFields(preset.id, preset.title, preset.date.time_since_epoch().count());
}
