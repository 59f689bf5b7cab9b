#pragma once
#include <optional>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "ui/composer/composer_anchor.hpp"
#include "ui/composer/composer_tray.hpp"

namespace velmo {

// What the composer's controls publish to the composer tray host: the bounds of each marked
// control by its anchor. `Anchor` is whatever the host can turn into a rectangle when it lays a tray
// out: the application keeps widgets, the rules' tests rectangles.
template <class Anchor>
struct ComposerAnchorsOf {
    std::unordered_map<ComposerAnchor, Anchor> marks{};

    // Folds the next mark, taken in tree order, into the value so far: a key present in both takes
    // the next one's, so the control latest in the tree wins.
    static void reduce(ComposerAnchorsOf& value, const ComposerAnchorsOf& next) {
        for (const auto& [anchor, bounds] : next.marks) value.marks.insert_or_assign(anchor, bounds);
    }
    [[nodiscard]] static ComposerAnchorsOf mark(ComposerAnchor anchor, Anchor bounds) {
        ComposerAnchorsOf only;
        only.marks.emplace(std::move(anchor), std::move(bounds));
        return only;
    }
    void add(ComposerAnchor anchor, Anchor bounds) { marks.insert_or_assign(std::move(anchor), std::move(bounds)); }

    // Where the tray opens: its own control, the writing-help tray at the send button while its
    // control is away; none when the control is not on screen, and then no tray is drawn.
    [[nodiscard]] const Anchor* anchorFor(const ComposerTray& tray) const {
        for (const ComposerAnchor& anchor : lookedUp(tray)) {
            if (const auto found = marks.find(anchor); found != marks.end()) return &found->second;
        }
        return nullptr;
    }

    bool operator==(const ComposerAnchorsOf&) const = default;

private:
    [[nodiscard]] static std::vector<ComposerAnchor> lookedUp(const ComposerTray& tray) {
        if (const auto* suggestions = std::get_if<ComposerTray::Suggestions>(&tray.value)) {
            return {ComposerAnchor::recipients(suggestions->field)};
        }
        if (std::holds_alternative<ComposerTray::Friction>(tray.value)) return {ComposerAnchor::send()};
        if (std::holds_alternative<ComposerTray::ThreadReminder>(tray.value)) return {ComposerAnchor::threadReminder()};
        switch (std::get<ComposerTray::Plain>(tray.value)) {
            case ComposerTray::Plain::from: return {ComposerAnchor::from()};
            case ComposerTray::Plain::sendLater: return {ComposerAnchor::sendLater()};
            case ComposerTray::Plain::remindMe: return {ComposerAnchor::remindMe()};
            case ComposerTray::Plain::rewrite: return {ComposerAnchor::rewrite(), ComposerAnchor::send()};
        }
        return {};
    }
};

}  // namespace velmo
