#pragma once
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "ui/commands/key_stroke.hpp"
#include "ui/commands/shortcut_action.hpp"
#include "ui/design/icon.hpp"
#include "ui/design/inline_hint.hpp"

namespace velmo {

class ComposerModel;

// One way of laying the composer bar's writing tools out: what the save, rewrite and discard
// controls show. The bar tries the six in order and keeps the first that fits its width.
struct ComposerBarLayout {
    enum class Save { longWithKey, long_, short_, none };
    enum class Rewrite { textWithKey, text, icon };
    enum class Discard { text, icon };

    Save save = Save::longWithKey;
    Rewrite rewrite = Rewrite::textWithKey;
    Discard discard = Discard::text;

    bool operator==(const ComposerBarLayout&) const = default;
};

// What the composer's command bar shows, worked out without a toolkit from the model and the
// shortcut table: the controls that exist, their texts, key caps, hover hints and spoken hints.
// Every cap and spoken key comes from the table, so a changed binding changes them all.
struct ComposerBarLook {
    using StrokeOf = std::function<std::optional<KeyStroke>(const ShortcutAction&)>;
    using Layout = ComposerBarLayout;

    // Widest first: the inline keys go, then Discard's word, then the save label's length, then
    // Rewrite's word, and at last the save button.
    static constexpr std::array<Layout, 6> layouts{{
        {Layout::Save::longWithKey, Layout::Rewrite::textWithKey, Layout::Discard::text},
        {Layout::Save::long_, Layout::Rewrite::text, Layout::Discard::text},
        {Layout::Save::long_, Layout::Rewrite::text, Layout::Discard::icon},
        {Layout::Save::short_, Layout::Rewrite::text, Layout::Discard::icon},
        {Layout::Save::short_, Layout::Rewrite::icon, Layout::Discard::icon},
        {Layout::Save::none, Layout::Rewrite::icon, Layout::Discard::icon},
    }};

    // A control's hint on hover.
    struct Hint {
        InlineHintLabel label{};
        InlineHintEdge edge = InlineHintEdge::aboveLeading;
        bool isEnabled = true;
        bool operator==(const Hint&) const = default;
    };
    struct IconControl {
        Icon icon = Icon::attachment;
        bool isActive = false;
        Hint hint{};
        std::string label{};
        std::optional<std::string> accessibilityHint{};
        bool operator==(const IconControl&) const = default;
    };

    bool isEditing = false;
    bool canRewrite = false;  // writing help is there and offered
    bool canDictate = false;
    bool hasTray = false;
    bool isRewriteOpen = false;
    bool isScheduled = false;
    bool isReminding = false;

    std::string saveLabelLong{};
    std::string saveLabelShort{};
    std::string sendTitle{};
    std::string saveKey{};     // Escape's cap
    std::string saveSpoken{};  // and its spoken name
    std::optional<std::string> rewriteKey{};
    std::string rewriteAccessibilityHint{};

    IconControl attach{};
    IconControl remindMe{};
    IconControl sendLater{};
    IconControl rewriteIcon{};
    IconControl discardIcon{};

    // The rewrite undo line's button: the undo stroke's cap and spoken name.
    std::optional<std::string> undoRewriteKey{};
    std::optional<std::string> undoRewriteSpoken{};

    [[nodiscard]] static ComposerBarLook of(const ComposerModel& model, const StrokeOf& strokeOf = defaultStrokes());
    [[nodiscard]] static StrokeOf defaultStrokes();

    // The position of the first layout whose width fits into `available`; the last when none does.
    [[nodiscard]] static std::size_t firstFitting(std::span<const int> widths, int available) noexcept;

    [[nodiscard]] const std::string& saveLabel(const Layout& layout) const noexcept;
    [[nodiscard]] static bool showsSaveKey(const Layout& layout) noexcept;
    [[nodiscard]] Hint saveHint(const Layout& layout) const;
    [[nodiscard]] bool showsRewriteKey(const Layout& layout) const noexcept;
    [[nodiscard]] Hint rewriteHint(const Layout& layout) const;

    bool operator==(const ComposerBarLook&) const = default;
};

}  // namespace velmo
