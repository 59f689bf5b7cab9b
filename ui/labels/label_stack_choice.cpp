/*
 * Converts the choice between the inbox stacks and not in inbox to its title, key and optional
 * stack, and back. The list from all() is the base for fromKey, which compares against key() of
 * each entry, so the key texts are written in one place.
 */
#include "ui/labels/label_stack_choice.hpp"

#include "platform/hash/hash_fields.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

const std::vector<LabelStackChoice>& LabelStackChoice::all() {
    // The initializer runs once, on the first call, even if threads race for it; later calls
    // return the same vector.
    static const std::vector<LabelStackChoice> choices = [] {
        std::vector<LabelStackChoice> made;
        for (const Stack stack : allCases<Stack>()) made.push_back(LabelStackChoice::stack(stack));
        made.push_back(notInInbox());
        return made;
    }();
    return choices;
}

std::optional<LabelStackChoice> LabelStackChoice::fromKey(std::string_view key) noexcept {
    for (const LabelStackChoice& choice : all()) {
        if (choice.key() == key) return choice;
    }
    return std::nullopt;
}

LabelStackChoice LabelStackChoice::forInboxStack(std::optional<Stack> inboxStack) noexcept {
    if (inboxStack) return stack(*inboxStack);
    return notInInbox();
}

std::string_view LabelStackChoice::title() const noexcept {
    if (const auto* in = std::get_if<InStack>(&value)) return velmo::title(in->stack);
    return "Not in inbox";
}

std::string_view LabelStackChoice::key() const noexcept {
    const auto* in = std::get_if<InStack>(&value);
    // A null pointer here means the variant holds NotInInbox.
    if (in == nullptr) return "0";
    switch (in->stack) {
        case Stack::mustSee: return "1";
        case Stack::fyi: return "2";
        case Stack::low: return "3";
    }
    return {};
}

std::optional<Stack> LabelStackChoice::inboxStack() const noexcept {
    if (const auto* in = std::get_if<InStack>(&value)) return in->stack;
    return std::nullopt;
}

}  // namespace velmo

std::size_t std::hash<velmo::LabelStackChoice>::operator()(const velmo::LabelStackChoice& choice) const noexcept {
    // Equal choices share index and stack, so they hash alike, as unordered containers require.
    return velmo::hashFields(choice.value.index(), choice.inboxStack());
}
