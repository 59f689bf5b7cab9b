#include "core/sending/send_friction.hpp"

#include "platform/hash/hash_fields.hpp"

namespace velmo {

bool SendFriction::blocksSending() const noexcept {
    return std::holds_alternative<NoRecipients>(value) || std::holds_alternative<InvalidAddress>(value) ||
           std::holds_alternative<AttachmentsTooLarge>(value);
}

}  // namespace velmo

std::size_t std::hash<velmo::SendFriction>::operator()(const velmo::SendFriction& friction) const noexcept {
    using F = velmo::SendFriction;
    const std::size_t number = friction.value.index();
    return std::visit(
        [number](const auto& found) {
            using T = std::decay_t<decltype(found)>;
            if constexpr (std::is_same_v<T, F::InvalidAddress>) {
                return velmo::hashFields(number, found.address);
            } else if constexpr (std::is_same_v<T, F::AttachmentsTooLarge>) {
                return velmo::hashFields(number, found.total, found.limit);
            } else if constexpr (std::is_same_v<T, F::MissingAttachment>) {
                return velmo::hashFields(number, found.word);
            } else if constexpr (std::is_same_v<T, F::ManyRecipients>) {
                return velmo::hashFields(number, found.count);
            } else {
                return velmo::hashFields(number);
            }
        },
        friction.value);
}
