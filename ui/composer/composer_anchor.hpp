/*
 * Names a composer control as a small value that can be compared and hashed: either a recipient
 * row with its field, or one of the fixed controls. Equality and hash both go by the variant's
 * alternative and its content, which lets the value serve as a key in an unordered map.
 */
#pragma once
#include <cstddef>
#include <functional>
#include <variant>

#include "platform/hash/hash_fields.hpp"
#include "ui/composer/composer_field.hpp"

namespace velmo {

// The composer control a tray opens beside; the tray host places trays by it.
struct ComposerAnchor {
    // The row of a field.
    struct Recipients {
        ComposerField field = ComposerField::to;
        bool operator==(const Recipients&) const = default;
    };
    enum class Control { from, send, sendLater, remindMe, threadReminder, rewrite };

    // Recipients is the first alternative, so without this initializer a default anchor would be
    // the To row instead of the send control.
    std::variant<Recipients, Control> value{Control::send};

    [[nodiscard]] static ComposerAnchor recipients(ComposerField field) { return {Recipients{field}}; }
    [[nodiscard]] static ComposerAnchor from() { return {Control::from}; }
    [[nodiscard]] static ComposerAnchor send() { return {Control::send}; }
    [[nodiscard]] static ComposerAnchor sendLater() { return {Control::sendLater}; }
    [[nodiscard]] static ComposerAnchor remindMe() { return {Control::remindMe}; }
    [[nodiscard]] static ComposerAnchor threadReminder() { return {Control::threadReminder}; }
    [[nodiscard]] static ComposerAnchor rewrite() { return {Control::rewrite}; }

    bool operator==(const ComposerAnchor&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::ComposerAnchor> {
    std::size_t operator()(const velmo::ComposerAnchor& anchor) const noexcept {
        // Starting from the index, 0 for a row and 1 for a control, gives a field and a control
        // with the same underlying number different seeds.
        std::size_t seed = anchor.value.index();
        if (const auto* recipients = std::get_if<velmo::ComposerAnchor::Recipients>(&anchor.value)) {
            velmo::hashInto(seed, recipients->field);
        } else {
            // What is not a row must be a Control. A third alternative would need its own branch,
            // since std::get throws on a mismatch and a throw out of a noexcept function ends the
            // program.
            velmo::hashInto(seed, std::get<velmo::ComposerAnchor::Control>(anchor.value));
        }
        return seed;
    }
};
