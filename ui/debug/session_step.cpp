/*
 * Turns one verb and its argument from a scripted run into calls on the live session and its
 * models. performSessionStep() picks a helper by verb and performPaneStep() picks a branch by the
 * word before "=", both by exact text. Numbers and possibly null models are checked before the
 * call that uses them. Nothing is remembered here between steps: whatever lasts is held by the
 * session and its models.
 */
#include "ui/debug/session_step.hpp"

#include <limits>
#include <memory>
#include <optional>

#include "platform/enums/raw_value.hpp"
#include "ui/debug/well_step.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/onboarding/onboarding_model.hpp"
#include "ui/reading/thread_pane_model.hpp"
#include "ui/session/app_icon_commands.hpp"
#include "ui/session/app_session.hpp"
#include "ui/settings/app_icon_setting.hpp"
#include "ui/settings/settings_model.hpp"
#include "ui/update/app_updater.hpp"

namespace velmo {
namespace {

// The name has to be a raw value of AppIconSetting before any command is looked up. The command is
// then found by its id, so "stampBurgundy" runs the one whose id is "appIcon.stampBurgundy".
// shared_from_this() needs a session that a shared_ptr already owns.
void applyIcon(std::string_view name, AppSession& session) {
    const auto icon = fromRaw<AppIconSetting>(name);
    if (!icon) return;
    const std::string id = "appIcon." + std::string(name);
    for (const PaletteCommand& command : appIconCommands(session.shared_from_this())) {
        if (command.id == id && command.run) {
            command.run();
            return;
        }
    }
}

void runUpdateCommand(std::string_view argument, AppSession& session) {
    const auto& updater = session.updater();
    if (argument == "check") {
        if (updater) updater->check();
    } else if (argument == "restart") {
        if (updater) updater->restartToUpdate();
    } else if (argument == "whatsnew") {
        // Goes through the inbox model, so this word works in a session without an updater, where
        // the other two do nothing.
        if (const auto model = session.model.get()) model->openWhatsNew();
    }
}

void simulate(std::string_view argument, AppSession& session) {
    if (argument == "offline") {
        session.setOffline(true);
    } else if (argument == "online") {
        session.setOffline(false);
    } else if (argument == "fail") {
        session.refuseNextProviderCall();
    }
}

void openSettings(std::string_view name, AppSession& session) {
    const auto& settings = session.settings();
    if (!settings) return;
    const auto section = fromRaw<SettingsModel::Section>(name);
    // An unknown name still opens the window. With no section given, the one shown before stays,
    // as the settings test checks.
    settings->open(section ? std::optional(*section) : std::nullopt);
}

void act(std::string_view argument, InboxModel& model) {
    if (argument == "unsubscribe") {
        model.triageModel.triage(ThreadAction::unsubscribe());
    } else if (argument == "details") {
        // This is a toggle: a second "details" in a row closes the tray again.
        model.trays.toggleTray(InboxTray{InboxTray::Failure{}});
    }
}

void driveTour(std::string_view argument, OnboardingModel& onboarding) {
    if (argument == "next") {
        onboarding.nextTourStep();
    } else if (argument == "back") {
        onboarding.previousTourStep();
    } else if (argument == "more") {
        onboarding.toggleShowsMore();
    } else if (argument == "veil") {
        onboarding.dismissHighlight();
    }
}

void dropIntoSpace(std::string_view argument, InboxModel& model) {
    const auto number = scriptWholeNumber(argument);
    const auto& spaces = model.sidebar->spaces;
    // Checked before the number becomes an index. With three spaces "3" picks index 2, while "0",
    // "4" and "x" end here.
    if (!number || *number < 1 || *number > static_cast<std::int64_t>(spaces.size())) return;
    std::vector<ThreadID> ids;
    for (const ThreadSummary& thread : model.triageModel.triageThreads()) ids.push_back(thread.id);
    // With no threads to triage, no action is sent at all.
    if (ids.empty()) return;
    model.triageModel.performAction(ThreadAction::addToSpace(spaces[static_cast<std::size_t>(*number - 1)].id),
                                    std::move(ids), true);
}

void archiveGroup(std::string_view argument, InboxModel& model) {
    const ThreadListLayout& layout = model.layout.get();
    if (argument == "stack") {
        const auto selected = model.selectedRow.get();
        std::optional<int> section = selected ? layout.sectionOfRow(*selected) : std::nullopt;
        // No selection, or a selected row outside the sections, falls back to section 0. A list
        // without sections leaves this empty and goes on to the header search below.
        if (!section && !layout.sections().empty()) section = 0;
        if (section) {
            model.triageModel.archiveSection(*section);
            return;
        }
    }
    // The first header directly followed by thread rows; a date header of the first day stops
    // the search even without threads below it, and then nothing leaves.
    const auto& runs = layout.runs();
    for (std::size_t index = 0; index < runs.size(); ++index) {
        const auto& kind = runs[index].kind;
        const bool isHeader = std::holds_alternative<ThreadListLayout::Run::SectionHeader>(kind) ||
                              std::holds_alternative<ThreadListLayout::Run::DateHeader>(kind);
        if (!isHeader) continue;
        // The bound is tested first, since a header may be the last run and have nothing after it.
        const bool threadsFollow =
            index + 1 < runs.size() && std::holds_alternative<ThreadListLayout::Run::Threads>(runs[index + 1].kind);
        if (threadsFollow) {
            const auto& threads = runs[index + 1];
            // A run of up to kMaxDepartingRows rows, that number included, goes to triage() as
            // rows; a longer one goes to performAction() as thread ids, leaving out rows that
            // yield no thread.
            if (threads.count > static_cast<ThreadListLayout::Row>(TriageModel::kMaxDepartingRows)) {
                std::vector<ThreadID> ids;
                for (auto row = threads.start; row < threads.end(); ++row) {
                    if (const auto thread = layout.thread(row)) ids.push_back(thread->id);
                }
                model.triageModel.performAction(ThreadAction::archive(), std::move(ids), true);
            } else {
                ThreadListLayout::RowSet rows;
                for (auto row = threads.start; row < threads.end(); ++row) rows.insert(row);
                model.triageModel.triage(ThreadAction::archive(), rows);
            }
            return;
        }
        const auto* date = std::get_if<ThreadListLayout::Run::DateHeader>(&kind);
        // Reached only for a header without threads right below it. Given today's date header, a
        // section header and then threads, nothing is archived; with another day's date header in
        // front, the loop goes on and archives the threads under the section header.
        if (date && date->bucket == DateBucket::today) return;
    }
}

// The word before the first "=" and the whole number after it, none when absent or unreadable.
std::pair<std::string_view, std::optional<std::int64_t>> paneWord(std::string_view argument) {
    // "message=3" gives "message" and 3; "map" gives "map" and none. The cut is at the first "=",
    // so a later one stays in the text read as a number. The word is a view into the argument and
    // must not outlive it.
    const std::size_t cut = argument.find('=');
    if (cut == std::string_view::npos) return {argument, std::nullopt};
    return {argument.substr(0, cut), scriptWholeNumber(argument.substr(cut + 1))};
}

}  // namespace

bool performSessionStep(std::string_view verb, std::string_view argument, AppSession& session) {
    // Keeps the model alive for the whole step. When it is null, the verbs that need it do nothing
    // but still count as handled.
    const std::shared_ptr<InboxModel> model = session.model.get();
    if (verb == "icon") {
        applyIcon(argument, session);
    } else if (verb == "update") {
        runUpdateCommand(argument, session);
    } else if (verb == "sim") {
        simulate(argument, session);
    } else if (verb == "settings") {
        openSettings(argument, session);
    } else if (verb == "archiveall") {
        if (model) archiveGroup(argument, *model);
    } else if (verb == "act") {
        if (model) act(argument, *model);
    } else if (verb == "tour") {
        if (session.onboarding()) driveTour(argument, *session.onboarding());
    } else if (verb == "drop") {
        if (model) dropIntoSpace(argument, *model);
    } else {
        // Tells the caller that the verb is not one of these. Case matters, so "Icon" ends here
        // too.
        return false;
    }
    return true;
}

void performPaneStep(std::string_view argument, ThreadPaneModel& pane, AppSession* session,
                     const std::function<void(const std::string& demonstration)>& files) {
    const auto [word, number] = paneWord(argument);
    const auto& messages = pane.messages.get();
    if (word == "earlier") {
        pane.showEarlier();
    } else if (word == "archive") {
        const auto model = session ? session->model.get() : nullptr;
        if (model) model->threadPane->perform(ThreadPaneAction::archive, std::nullopt);
    } else if (word == "message") {
        // "message=1" toggles index 0; 0, a number past the last message or no number is ignored.
        if (number && *number >= 1 && *number <= static_cast<std::int64_t>(messages.size())) {
            pane.toggleMessage(static_cast<int>(*number - 1));
        }
    } else if (word == "map") {
        const bool fits = number && *number >= 1 && *number <= std::numeric_limits<int>::max();
        pane.hoveredMapLine.set(fits ? std::optional(static_cast<int>(*number - 1)) : std::nullopt);
    } else if (word == "hold") {
        // No word of this step sets it back to false.
        pane.holdsHints = true;
    } else if (word == "quotes") {
        // Acts on the last message; back() needs at least one, hence the check.
        if (!messages.empty()) pane.toggleFullText(messages.back().id);
    } else if (word == "recipients") {
        if (!messages.empty()) pane.toggleRecipients(messages.back().id);
    } else if (word == "files") {
        // Cut again from the whole argument, because paneWord() keeps only a number from the text
        // after "=". "files" and "files=" both end up as "showcase".
        const std::size_t cut = argument.find('=');
        const std::string_view named = cut == std::string_view::npos ? std::string_view{} : argument.substr(cut + 1);
        // Calling an empty std::function would throw, so without a runner the word does nothing.
        if (files) files(named.empty() ? std::string("showcase") : std::string(named));
    }
}

}  // namespace velmo
