// The session's "account" and "labels" script verbs, which reach the settings model and the Gmail
// labels manager as the interface does, and the palette's commands that make a space from a label.
// Both verbs act on the first account of the sidebar, so a script targets one account at a time.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/async/task.hpp"
#include "platform/text/decimal_integer.hpp"
#include "platform/text/text_folding.hpp"
#include "platform/text/text_split.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/labels/gmail_labels_model.hpp"
#include "ui/palette/command_registry.hpp"
#include "ui/session/app_session.hpp"
#include "ui/settings/settings_model.hpp"

namespace velmo {
namespace {

// A label script's verb and its arguments; "_" stands for a space in both.
struct LabelScriptWords {
    std::string verb;
    std::vector<std::string> arguments;
};

std::string spacedScriptWord(std::string_view word) {
    std::string spaced(word);
    std::ranges::replace(spaced, '_', ' ');
    return spaced;
}

// Cut at the first "=" that follows some text (leading ones are dropped, as empty pieces are);
// the part after it is cut at every ">", empty pieces dropped. None without a verb.
std::optional<LabelScriptWords> labelScriptWords(std::string_view text) {
    const std::size_t start = text.find_first_not_of('=');
    if (start == std::string_view::npos) return std::nullopt;
    const std::size_t end = text.find('=', start);
    LabelScriptWords words{.verb = spacedScriptWord(text.substr(start, end == std::string_view::npos ? end : end - start))};
    if (end == std::string_view::npos) return words;
    for (const std::string_view piece : splitText(text.substr(end + 1), '>')) {
        if (!piece.empty()) words.arguments.push_back(spacedScriptWord(piece));
    }
    return words;
}

}  // namespace

std::optional<std::string> AppSession::firstSidebarAccountID() const {
    const auto& shown = model.get();
    if (!shown || shown->sidebar.get().accounts.empty()) return std::nullopt;
    return shown->sidebar.get().accounts.front().id;
}

std::optional<std::string> AppSession::labelID(std::string_view name) const {
    checkMainThread();
    const std::optional<std::string> accountID = firstSidebarAccountID();
    if (!accountID || !gmailLabels_) return std::nullopt;
    const auto& held = gmailLabels_->labels.get();
    const auto found = held.find(*accountID);
    if (found == held.end()) return std::nullopt;
    // Canonically equivalent texts are one name; letter case and surrounding spaces still count.
    const std::string wanted = composed(name);
    for (const LabelOverview& label : found->second) {
        if (composed(label.name) == wanted) return label.labelID;
    }
    return std::nullopt;
}

void AppSession::runLabelScript(std::string_view text) {
    checkMainThread();
    const std::optional<std::string> accountID = firstSidebarAccountID();
    const std::optional<LabelScriptWords> words = labelScriptWords(text);
    if (!accountID || !words || !gmailLabels_) return;
    GmailLabelsModel& labels = *gmailLabels_;
    const std::vector<std::string>& arguments = words->arguments;
    // The label the argument at `index` names; none past the arguments or for an unknown name.
    const auto named = [&](std::size_t index) -> std::optional<std::string> {
        if (index >= arguments.size()) return std::nullopt;
        return labelID(arguments[index]);
    };
    const std::string& verb = words->verb;
    if (verb == "focus") {
        if (const auto label = named(0)) labels.focus(*accountID, *label);
    } else if (verb == "rename") {
        if (const auto label = named(0)) labels.beginRename(*accountID, *label);
    } else if (verb == "merge") {
        // An unknown target opens the merge still choosing one.
        if (const auto label = named(0)) labels.beginMerge(*accountID, *label, named(1));
    } else if (verb == "delete") {
        if (const auto label = named(0)) labels.beginDelete(*accountID, *label);
    } else if (verb == "deleteafter") {
        labels.toggleDeleteAfter();
    } else if (verb == "draft") {
        labels.updateRenameDraft(arguments.empty() ? std::string() : arguments.front());
    } else if (verb == "confirm") {
        labels.confirmLabelTray();
    } else if (verb == "undo") {
        labels.undo();
    } else if (verb == "check") {
        labels.check(*accountID);
    } else if (verb == "fix") {
        std::int64_t position = 1;
        if (!arguments.empty()) position = decimalInteger(arguments.front()).value_or(1);
        const auto& found = labels.findings.get();
        const auto held = found.find(*accountID);
        if (held == found.end() || position < 1 || static_cast<std::uint64_t>(position) > held->second.size()) return;
        // A copy: the fix may change the findings it came from.
        const LabelCheckFinding finding = held->second[static_cast<std::size_t>(position - 1)];
        if (const auto fix = labels.fixAction(finding, *accountID); fix && fix->action) fix->action();
    } else if (verb == "move") {
        if (arguments.size() != 2) return;
        const auto label = named(0);
        const auto onto = named(1);
        if (label && onto) labels.moveLabel(*accountID, *label, *onto);
    }
}

void AppSession::runAccountScript(std::string_view text) {
    checkMainThread();
    if (!settings_) return;
    const auto& shown = model.get();
    if (!shown) return;
    const SidebarSnapshot& sidebar = shown->sidebar.get();
    // The work of "confirm", "add" and "signin" goes on after the step returns.
    const auto later = [this](std::function<asio::awaitable<void>(SettingsModel&)> work) {
        Task::spawn(environment_.main, [settings = settings_, work = std::move(work)] { return work(*settings); });
    };
    if (text == "remove") {
        // The remove tray of the first account; the same tray open already closes instead.
        if (!sidebar.accounts.empty()) settings_->toggleTray(SettingsModel::Tray::removeAccount(sidebar.accounts.front().id));
    } else if (text == "confirm") {
        later([](SettingsModel& settings) { return settings.confirmTray(); });
    } else if (text == "add") {
        later([](SettingsModel& settings) { return settings.addAccount(); });
    } else if (text == "signin") {
        if (const std::optional<AccountSummary> needing = sidebar.accountNeedingReauth()) {
            later([id = needing->id](SettingsModel& settings) { return settings.reauthorize(id); });
        }
    }
}

std::vector<PaletteCommand> AppSession::labelSpaceCommands() {
    checkMainThread();
    if (!gmailLabels_) return {};
    // The labels are held by account id in ascending order already; each account's in stored order.
    std::vector<PaletteCommand> commands;
    for (const auto& account : gmailLabels_->labels.get()) {
        const std::string& accountID = account.first;
        for (const LabelOverview& label : account.second) {
            if (label.hasSpace) continue;
            commands.push_back(PaletteCommand{
                .id = "label.space." + accountID + "." + label.labelID,
                .title = "Make a space from " + label.name,
                .keywords = {"Gmail label", "Space", label.name},
                .group = PaletteGroup::editSpaces,
                .run = [weak = std::weak_ptr<GmailLabelsModel>(gmailLabels_), accountID, labelID = label.labelID] {
                    if (const auto held = weak.lock()) held->makeSpace(accountID, labelID);
                },
            });
        }
    }
    return commands;
}

void AppSession::wireLabelSpaceCommands() {
    checkMainThread();
    // The registry may outlive the session in whoever holds it; the provider then yields nothing.
    commandRegistry_->registerProvider("gmailLabels.space", [weak = weak_from_this()](const CommandContext&) {
        const auto session = weak.lock();
        return session ? session->labelSpaceCommands() : std::vector<PaletteCommand>{};
    });
}

}  // namespace velmo
