// The session's part of a scripted run's state dump: the account, first-run, settings and label
// facts, one "key: value" line each, and the stored spaces of the accounts' database.
#include <algorithm>
#include <charconv>
#include <sstream>

#include "core/store/stack.hpp"
#include "platform/enums/raw_value.hpp"
#include "platform/log/logger.hpp"
#include "platform/text/text_folding.hpp"
#include "ui/accounts/accounts_controller.hpp"
#include "ui/accounts/fake_accounts.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/labels/gmail_labels_model.hpp"
#include "ui/onboarding/onboarding_model.hpp"
#include "ui/session/app_session.hpp"
#include "ui/session/search_script.hpp"
#include "ui/settings/settings_model.hpp"
#include "ui/sources/store_inbox_source.hpp"

namespace velmo {
namespace {

// The shortest text that reads back to the same number, always with a fraction ("1.0", "0.25").
std::string fractionText(double value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, error == std::errc{} ? end : buffer);
    if (text.find_first_of(".en") == std::string::npos) text += ".0";
    return text;
}

std::string accountText(const AccountSummary& account) {
    std::string text = account.email + " " + std::string(rawValue(account.syncState));
    if (account.syncIssue) text += " " + std::string(rawValue(*account.syncIssue));
    return text;
}

template <class Value>
std::string described(const Value& value) {
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

std::string_view settingsFailureName(SettingsModel::Failure failure) {
    switch (failure) {
        case SettingsModel::Failure::save: return "save";
        case SettingsModel::Failure::memory: return "memory";
        case SettingsModel::Failure::memoryRead: return "memoryRead";
        case SettingsModel::Failure::addAccount: return "addAccount";
        case SettingsModel::Failure::signIn: return "signIn";
        case SettingsModel::Failure::removeAccount: return "removeAccount";
        case SettingsModel::Failure::unsentMail: return "unsentMail";
    }
    return "save";
}

std::string_view labelTrayName(const LabelTray& tray) {
    if (std::holds_alternative<LabelTray::Rename>(tray.value)) return "rename";
    if (std::holds_alternative<LabelTray::Merge>(tray.value)) return "merge";
    return "delete";
}

std::vector<LabelOverview> everyLabel(const GmailLabelsModel& labels) {
    std::vector<LabelOverview> all;
    for (const auto& [account, ofAccount] : labels.labels.get()) all.insert(all.end(), ofAccount.begin(), ofAccount.end());
    return all;
}

}  // namespace

std::vector<std::string> AppSession::stateLines() {
    checkMainThread();
    std::vector<std::string> lines;
    const std::shared_ptr<InboxModel>& inbox = model.get();
    const bool fromStore = std::dynamic_pointer_cast<StoreInboxSource>(source.get()) != nullptr;
    lines.push_back(std::string("mailbox: ") + (fromStore ? "database" : "synthetic"));
    if (inbox) {
        const ListContent content = inbox->content();
        std::string contentName;
        if (const auto* empty = std::get_if<ListContent::Empty>(&content.value)) {
            contentName = "empty(" + empty->title + (empty->detail ? ", " + *empty->detail : std::string()) + ")";
        } else {
            constexpr std::string_view names[] = {"waiting", "firstSync", "failed", "threads", "searchPrompt"};
            contentName = names[static_cast<int>(std::get<ListContent::State>(content.value))];
        }
        lines.push_back("content: " + contentName);
        lines.push_back("status: " + inbox->status.statusLine().value_or("none"));
        const auto foot = inbox->status.syncStatus();
        lines.push_back("foot status: " + (foot ? foot->line : std::string("none")));
        const auto sync = inbox->status.syncLine();
        lines.push_back("sync line: " + (!sync ? std::string("none") : sync->fraction ? fractionText(*sync->fraction) : "track"));
        std::vector<std::string> rows;
        for (const AccountSummary& account : inbox->sidebar->accounts) rows.push_back(accountText(account));
        lines.push_back("account rows: " + (rows.empty() ? std::string("none") : dumpJoined(rows, ", ")));
    } else {
        for (const char* key : {"content: ", "status: ", "foot status: ", "sync line: ", "account rows: "}) {
            lines.push_back(std::string(key) + "none");
        }
    }
    const std::shared_ptr<GmailLabelsModel>& labels = gmailLabels_;
    const auto focus = labels ? labels->listFocus.get() : std::nullopt;
    lines.push_back("label focus: " + (focus ? focus->labelID : std::string("none")));
    std::vector<std::string> stacks;
    if (labels) {
        std::vector<LabelOverview> all = everyLabel(*labels);
        std::ranges::stable_sort(all, [](const LabelOverview& one, const LabelOverview& other) {
            return composed(one.name) < composed(other.name);
        });
        for (const LabelOverview& label : all) {
            stacks.push_back(label.name + "=" + (label.inboxStack ? std::string(rawValue(*label.inboxStack)) : "-"));
        }
    }
    lines.push_back("label stacks: " + dumpJoined(stacks, " "));
    lines.push_back("can sign in: " + truthWord(hasRealStack() && accounts_->canSignIn()));
    lines.push_back("signing in: " + truthWord(accounts_ && accounts_->isSigningIn()));
    lines.push_back("invites account: " + truthWord(inbox && inbox->offersAddAccount()));
    const auto failure = accounts_ ? accounts_->failure().get() : std::nullopt;
    lines.push_back("account notice: " + (failure ? failure->title : std::string("none")));
    if (onboarding_) {
        lines.push_back("first run: " + described(onboarding_->phase()) +
                        ", account card: " + described(onboarding_->accountPhase.get()));
    } else {
        lines.emplace_back("first run: inactive, account card: idle");
    }
    if (settings_) {
        const auto tray = settings_->tray().get();
        const auto settingsFailure = settings_->failure().get();
        lines.push_back(std::string("settings: ") + (settings_->isOpen().get() ? "open" : "closed") + ", tray " +
                        (tray ? (tray->kind == SettingsModel::Tray::Kind::label ? "label(" : "removeAccount(") + tray->id + ")"
                              : std::string("none")) +
                        ", failure " + (settingsFailure ? std::string(settingsFailureName(*settingsFailure)) : "none"));
    } else {
        lines.emplace_back("settings: closed, tray none, failure none");
    }
    lines.push_back(std::string("notifications: ") + (notifications.get() ? "running" : "none"));
    for (std::string& line : labelLines()) lines.push_back(std::move(line));
    for (std::string& line : storedSpaceLines()) lines.push_back(std::move(line));
    if (accounts_ && accounts_->fake()) {
        for (std::string& line : accounts_->fake()->reportLines()) lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string> AppSession::labelLines() const {
    const std::shared_ptr<GmailLabelsModel>& labels = gmailLabels_;
    if (!labels) return {"label sort: threads, order: ", "label tray: none, problem none", "label undo: none, failures ",
                         "label check: "};
    std::vector<LabelOverview> placed;
    for (const LabelOverview& label : everyLabel(*labels)) {
        if (label.position) placed.push_back(label);
    }
    std::ranges::stable_sort(placed, {}, [](const LabelOverview& label) { return *label.position; });
    std::vector<std::string> order;
    for (const LabelOverview& label : placed) order.push_back(label.name);
    const auto tray = labels->labelTray.get();
    const auto undo = labels->undoNotice.get();
    std::vector<std::string> failures;
    for (const LabelActionFailure& failure : labels->labelFailures.get()) failures.push_back(failure.message());
    std::vector<std::string> findings;
    for (const auto& [account, ofAccount] : labels->findings.get()) {
        for (const LabelCheckFinding& finding : ofAccount) findings.push_back(finding.message());
    }
    return {
        "label sort: " + std::string(rawValue(labels->sort.get())) + ", order: " + dumpJoined(order, ", "),
        "label tray: " + (tray ? std::string(labelTrayName(*tray)) : std::string("none")) + ", problem " +
            labels->trayProblem.get().value_or("none"),
        "label undo: " + (undo ? undo->receipt.title : std::string("none")) + ", failures " + dumpJoined(failures, " | "),
        "label check: " + dumpJoined(findings, " | "),
    };
}

std::vector<std::string> AppSession::storedSpaceLines() const {
    if (!hasRealStack()) return {"stored spaces: no database"};
    try {
        Store store = accounts_->mail()->store();
        return store.readSync([](Connection& db) { return planStateLinesIn(db); });
    } catch (const std::exception& error) {
        static const Logger log("velmo", "AppSession");
        log.error("The state dump could not read the stored spaces: %{public}s", std::string_view(error.what()));
        return {"stored spaces: unreadable"};
    }
}

}  // namespace velmo
