#pragma once
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/draft_kind.hpp"
#include "ui/commands/key_stroke.hpp"
#include "ui/commands/shortcut_action.hpp"
#include "ui/composer/composer_session.hpp"
#include "ui/triage/triage_option.hpp"
#include "ui/commands/key_stroke.hpp"
#include "ui/commands/shortcut_action.hpp"
#include "ui/mailbox/thread_query.hpp"

namespace velmo {

class ComposerModel;
class InboxModel;

// The product site's pictures of the application's parts, drawn again from real model states:
// what each picture shows, worked out without a toolkit. Nothing here changes a model; every read
// goes through the models' own getters, so a view built on it shows what the application would.
// Main thread only.
namespace SiteParts {

// One rewritten text of the rewrite tray's picture.
struct Alternative {
    std::optional<std::string> title{};  // a short heading; none for an untitled one
    std::string text{};
    bool operator==(const Alternative&) const = default;
};

// What the undo pill's picture shows.
struct UndoPill {
    std::string title{};   // what was done, verbatim
    double remaining = 0;  // the share of the ring drawn: 0 none, 1 the full circle
    bool operator==(const UndoPill&) const = default;
};

// What the reply card's picture is made from: the live model (its recipients and send state) and
// a copy of the session as it was when the card was made (its draft, kind, fields and dates).
struct ReplyCard {
    std::shared_ptr<ComposerModel> model;
    ComposerSession session;
};

// The model's current undo offer as a pill; none without one.
[[nodiscard]] std::optional<UndoPill> undoPill(const InboxModel& model, double remaining);
// The model's open session as a reply card; none without one.
[[nodiscard]] std::optional<ReplyCard> replyCard(std::shared_ptr<ComposerModel> model);

// A static stand-in for a text field: the text, or the prompt (drawn as one) when it is empty.
struct FieldShown {
    std::string text{};
    bool isPrompt = false;
    bool operator==(const FieldShown&) const = default;
};
[[nodiscard]] FieldShown fieldShown(std::string_view text, std::string_view prompt);

// The countdown ring's arc in degrees, clockwise from three o'clock as cairo measures: it starts at
// twelve o'clock and sweeps `remaining` of the circle clockwise; `remaining` is held to 0 … 1.
struct RingArc {
    double startDegrees = -90;
    double sweepDegrees = 0;
    bool operator==(const RingArc&) const = default;
};
[[nodiscard]] RingArc ringArc(double remaining);

// The search field's text (empty when no search runs) and prompt ("Search all mail" for no search
// and for all mail, else "Search " and the scope's title).
[[nodiscard]] std::string searchText(const InboxModel& model);
[[nodiscard]] std::string searchPrompt(const InboxModel& model);

// One chip of the filter row after its leading chip.
struct Chip {
    std::string title{};  // verbatim
    bool isOn = false;
    bool operator==(const Chip&) const = default;
};
// "Unread", "Needs reply" (only outside a search), "Has attachment" and the sender chip: "From",
// or "From " and the sender's name, or its address when the name is empty.
[[nodiscard]] std::vector<Chip> filterChips(bool isSearching, const ThreadFilters& filters);

// The rows of the open snooze, add-to-space or failure tray; none for any other tray or none open.
[[nodiscard]] std::vector<TriageOption> trayOptions(const InboxModel& model);
// The snooze tray's line for a typed text that names no time.
[[nodiscard]] std::optional<std::string> snoozeHint(const InboxModel& model);
// The open tray's heading, for assistive technologies; empty without one.
[[nodiscard]] std::string trayTitle(const InboxModel& model);

// The reply card's text buttons for the fields it hides: "Cc", then "Bcc".
[[nodiscard]] std::vector<std::string> fieldButtons(const ComposerSession& session);
// "Write your mail", "Write a reply" or "Add a note".
[[nodiscard]] std::string_view bodyPrompt(DraftKind kind);
// "Quotes the mail from " and the sender, only for a reply that names whom it quotes.
[[nodiscard]] std::optional<std::string> quoteLine(const ComposeDraft& draft);

// One way of showing the draft commands, widest first.
struct CommandVariant {
    std::string_view saveTitle;
    bool showsKeys = false;
    bool discardIsText = false;
};
inline constexpr std::array<CommandVariant, 4> commandVariants{{
    {"Save as draft", true, true},
    {"Save as draft", false, true},
    {"Save as draft", false, false},
    {"Save", false, false},
}};
// The first variant whose width fits `available`; the last when none does.
[[nodiscard]] std::size_t commandVariant(std::span<const int> widths, int available) noexcept;

// The cap of the key bound to rewriting in the shortcut table; none when it has no binding.
using StrokeOf = std::function<std::optional<KeyStroke>(const ShortcutAction&)>;
[[nodiscard]] std::optional<std::string> rewriteKey(const StrokeOf& strokeOf);
[[nodiscard]] std::optional<std::string> rewriteKey();

// The caps the pictures show, in this desktop's words.
inline constexpr std::string_view undoKey = "Ctrl+Z";
inline constexpr std::string_view escapeKey = "Esc";
inline constexpr std::string_view returnKey = "Enter";

}  // namespace SiteParts
}  // namespace velmo
