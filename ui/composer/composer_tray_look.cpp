/*
 * Turns the composer model's present state and one tray into a plain ComposerTrayLook value that a
 * panel can draw without asking the model again. ComposerTrayLook::of sets the title first, then
 * fills the rows according to the kind of tray, with listRow for the choosable lists and
 * addTimeRows for the three time trays. Nothing is cached or written back, so a look is out of
 * date as soon as the model changes and has to be made again. The tray is a parameter, yet the
 * time rows and the refusal come from the model's own open tray, so the two should be the same.
 */
#include "ui/composer/composer_tray_look.hpp"

#include <utility>
#include <variant>

#include "platform/text/utf8_text.hpp"
#include "ui/commands/key_stroke.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/design/row_ground.hpp"
#include "ui/writinghelp/writing_help_model.hpp"

namespace velmo {
namespace {

using Plain = ComposerTray::Plain;

// Builds a row that chooses by position: the action and the hover keep their defaults, and index
// must be the entry's place in the model's list, because the highlight is compared with it.
ComposerTrayLook::Row listRow(std::string id, int index, int highlight, std::string title,
                              std::optional<std::string> detail) {
    return ComposerTrayLook::Row{.id = std::move(id),
                                 .look = {.title = std::move(title),
                                          .detail = std::move(detail),
                                          .key = ComposerTrayLook::chooseKey(),
                                          .isHighlighted = index == highlight},
                                 .index = index};
}

// A sender's own name; else the short name of its account when it is the account's own address.
std::optional<std::string> senderDetail(const ComposeSender& sender, const std::vector<AccountSummary>& accounts) {
    if (!sender.name.empty()) return sender.name;
    for (const auto& account : accounts) {
        if (account.id == sender.accountID && lowercased(account.email) == lowercased(sender.email)) {
            return account.shortName;
        }
    }
    return std::nullopt;
}

void addTimeRows(ComposerTrayLook& look, const ComposerModel& model, const ComposerTray& tray) {
    const bool isSendLater = tray == ComposerTray::sendLater();
    // Copies the title, so the title has to be set before this function is called. Send later
    // shows no caption over its field.
    if (!isSendLater) look.heading = look.title;
    look.hasTimeField = true;
    // Typed text that names no time gives a refusal and an empty list together, so the loop below
    // then adds nothing.
    look.refusal = model.timeNote();
    const auto options = model.timeOptions();
    for (std::size_t at = 0; at < options.size(); ++at) {
        look.rows.push_back(listRow(options[at].id, static_cast<int>(at), model.trayHighlight.get(),
                                    options[at].title, options[at].detail));
    }
    if (isSendLater) look.note = std::string(ComposerWording::scheduleNote);
    // The switch belongs to the draft, so it needs a session. A thread reminder has no switch even
    // while a draft is open.
    if (tray == ComposerTray::remindMe() && model.session.get()) {
        look.asksForReadReceipt = model.session.get()->draft.asksForReadReceipt;
    }
}

}  // namespace

std::string ComposerOptionRowLook::accessibilityLabel() const { return detail ? title + ", " + *detail : title; }

std::optional<ColorToken> ComposerOptionRowLook::ground(const ControlState& state) const noexcept {
    return choiceRowGround(isHighlighted, state);
}

std::string ComposerTrayLook::chooseKey() { return KeyStroke{.key = InboxKey::special(InboxKey::Special::return_)}.hint(); }

std::string ComposerTrayLook::backKey() { return KeyStroke{.key = InboxKey::special(InboxKey::Special::escape)}.hint(); }

// The struct alternatives are ruled out one by one first, because std::get<Plain> throws when the
// variant holds something else.
std::string ComposerTrayLook::titleOf(const ComposerModel& model, const ComposerTray& tray) {
    if (std::holds_alternative<ComposerTray::Suggestions>(tray.value)) return "Matching addresses";
    if (const auto* friction = std::get_if<ComposerTray::Friction>(&tray.value)) {
        const auto check = ComposerWording::check(friction->friction);
        // Some frictions have no question to ask, such as missing recipients; their title is
        // empty.
        return check ? check->title : std::string();
    }
    if (std::holds_alternative<ComposerTray::ThreadReminder>(tray.value)) return std::string(ComposerWording::reminderLabel);
    switch (std::get<Plain>(tray.value)) {
        case Plain::from: return "Send from";
        case Plain::sendLater: return std::string(ComposerWording::sendLater);
        case Plain::remindMe: return std::string(ComposerWording::reminderLabel);
        case Plain::rewrite: {
            // The step is read at each call, so the title changes when the same writing-help model
            // moves on to its notes.
            const auto& help = model.writingHelp.get();
            return help && help->step.get() == WritingHelpModel::Step::notes ? "Writing notes" : "Rewrite";
        }
    }
    // Reached only by a value outside the enum's four; the switch covers those without a default.
    return {};
}

ComposerTrayLook ComposerTrayLook::of(const ComposerModel& model, const ComposerTray& tray) {
    ComposerTrayLook look;
    look.title = titleOf(model, tray);
    const int highlight = model.trayHighlight.get();
    if (std::holds_alternative<ComposerTray::Suggestions>(tray.value)) {
        // Suggestions belong to a recipient field that is in use, so the panel leaves the focus
        // where it is.
        look.takesAccessibilityFocus = false;
        const auto& suggestions = model.suggestions.get();
        for (std::size_t at = 0; at < suggestions.size(); ++at) {
            const Participant& participant = suggestions[at];
            const bool named = !participant.name.empty();
            // An address without a name moves up to the title and leaves the detail empty, so that
            // it is not shown twice.
            look.rows.push_back(listRow(participant.email, static_cast<int>(at), highlight,
                                        named ? participant.name : participant.email,
                                        named ? std::optional(participant.email) : std::nullopt));
        }
    } else if (const auto* friction = std::get_if<ComposerTray::Friction>(&tray.value)) {
        look.check = ComposerWording::check(friction->friction);
        if (look.check) {
            // The confirm line is highlighted by a constant, whatever trayHighlight says, and
            // hovering is off so the pointer cannot move that highlight. These two rows work
            // through their action; their index stays 0.
            look.rows.push_back(Row{.id = "confirm",
                                    .look = {.title = look.check->confirm, .key = chooseKey(), .isHighlighted = true},
                                    .action = Action::confirm,
                                    .hovers = false});
            // Its key is always shown because the row is never highlighted and would otherwise
            // hide it.
            look.rows.push_back(Row{.id = "back",
                                    .look = {.title = look.check->back, .key = backKey(), .alwaysShowsKey = true},
                                    .action = Action::back,
                                    .hovers = false});
        }
    } else if (tray.isTimeTray()) {
        addTimeRows(look, model, tray);
    } else if (tray == ComposerTray::from()) {
        // The choices depend on the draft, so without a session the tray has a title but no rows.
        if (const auto& session = model.session.get()) {
            const auto senders = model.senderChoices(session->draft);
            for (std::size_t at = 0; at < senders.size(); ++at) {
                look.rows.push_back(listRow(senders[at].id(), static_cast<int>(at), highlight, senders[at].email,
                                            senderDetail(senders[at], model.accounts.get())));
            }
        }
    } else if (tray.isRewrite()) {
        look.showsWritingHelp = model.writingHelp.get() != nullptr;
    }
    return look;
}

}  // namespace velmo
