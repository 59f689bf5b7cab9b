#pragma once
#include <map>
#include <optional>
#include <string>

#include "ui/composer/composer_field.hpp"
#include "ui/mailbox/compose_values.hpp"

namespace velmo {

// The open composer: the draft as edited so far and its fields' state; identified by the
// draft's id. Compared by nobody: every write of `session` is announced.
struct ComposerSession {
    ComposeDraft draft;
    bool showsCc = false;
    bool showsBcc = false;
    std::map<ComposerField, std::string> input{};  // typed and not yet committed; the partial address

    [[nodiscard]] const std::string& id() const noexcept { return draft.id; }
};

// A request to put the keyboard into a field; each carries a new serial.
struct ComposerFocusRequest {
    ComposerField field = ComposerField::to;
    std::optional<int> cursor{};  // a character offset in the field
    int serial = 0;
    bool operator==(const ComposerFocusRequest&) const = default;
};

// A note under one field, such as a rejected address.
struct ComposerFieldNote {
    ComposerField field = ComposerField::to;
    std::string text{};
    bool operator==(const ComposerFieldNote&) const = default;
};

}  // namespace velmo
