// The composer's choices of time and what hangs on them: the rows of the send-later, remind-me
// and thread-reminder trays, thread reminders and their line, cancelling a schedule and asking
// for a read receipt.
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "core/sending/snooze_time.hpp"
#include "platform/async/task.hpp"
#include "platform/enums/raw_value.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/composer/composer_wording.hpp"
#include "ui/sources/mail_composing.hpp"

namespace velmo {
namespace {

// These ids mark rows that come from no preset: the time read from typed text and the row that
// clears a reminder.
constexpr const char* kComposerTypedTimeRow = "typed";
constexpr const char* kComposerNoReminderRow = "none";

// "Reminds you …" for a time, "No reminder" for none: the words of a reminder set or cleared.
std::string reminderAnnouncement(const ComposerModel& model, const std::optional<ComposerModel::Date>& at) {
    if (!at) return std::string(ComposerWording::noReminder);
    return ComposerWording::remindsYou(model.timeWording(*at));
}

// The answer is worded when it comes, relative to the clock then. Two changes in flight both
// reach the back end; each announces its own answer.
asio::awaitable<void> storeThreadReminder(std::weak_ptr<ComposerModel> weak, std::shared_ptr<MailComposing> composing,
                                          ThreadID thread, std::optional<ComposerModel::Date> at) {
    // The model is held weakly during this wait, so a pending answer does not keep it alive; the
    // back end is shared and stays until it has answered.
    const bool stored = co_await composing->setFollowUp(at, std::move(thread));
    auto model = weak.lock();
    if (!model || !model->announce) co_return;
    // If the reminder was not stored, the failure note is announced in place of the new time.
    model->announce(stored ? reminderAnnouncement(*model, at) : std::string(ComposerWording::reminderNote));
}

}  // namespace

std::vector<ComposerModel::TimeOption> ComposerModel::timeOptions() const {
    const auto& open = tray.get();
    if (!open || !open->isTimeTray()) return {};
    // Read once, so the presets, the parsed text and the wording of the rows share the same
    // moment.
    const Date now = clock();
    auto worded = [&](Date date) { return ComposerWording::timeText(date, now, calendar, locale); };

    const std::string_view typed = trimSpacesAndTabs(timeText.get());
    // Typed text replaces the presets altogether: it gives one row if it parses and none if not.
    // timeNote() relies on that empty result.
    if (!typed.empty()) {
        const std::optional<Date> date = SnoozeTime::parse(typed, now, calendar);
        if (!date) return {};
        return {TimeOption{.id = kComposerTypedTimeRow, .title = worded(*date), .detail = std::nullopt, .date = date}};
    }

    std::vector<TimeOption> rows;
    if (*open == Tray::sendLater()) {
        // A non-const reference lets the id and title be moved out of each preset; the date is
        // still read afterwards.
        for (TimePreset& preset : SnoozeTime::sendLaterPresets(now, calendar)) {
            rows.push_back(TimeOption{.id = std::move(preset.id),
                                      .title = std::move(preset.title),
                                      .detail = worded(preset.date),
                                      .date = preset.date});
        }
        return rows;
    }
    for (SnoozePreset& preset : SnoozeTime::presets(now, calendar)) {
        rows.push_back(TimeOption{.id = std::string(rawValue(preset.id)),
                                  .title = std::move(preset.title),
                                  .detail = worded(preset.date),
                                  .date = preset.date});
    }
    // Where to look depends on the tray: a thread's reminder is in followUps, the open draft's in
    // its remindAt.
    bool hasReminder = false;
    if (const auto* reminder = std::get_if<Tray::ThreadReminder>(&open->value)) {
        hasReminder = followUps.get().contains(reminder->thread);
    } else {
        hasReminder = session.get() && session.get()->draft.remindAt.has_value();
    }
    if (hasReminder) {
        // The row has no date, and chooseTimeOption() passes that on as it is, which clears the
        // reminder.
        rows.push_back(TimeOption{.id = kComposerNoReminderRow,
                                  .title = std::string(ComposerWording::noReminder),
                                  .detail = std::nullopt,
                                  .date = std::nullopt});
    }
    return rows;
}

// Gives a note just when something other than blanks was typed and no row came of it. An untouched
// field stays silent.
std::optional<std::string> ComposerModel::timeNote() const {
    const auto& open = tray.get();
    if (!open || !open->isTimeTray() || trimSpacesAndTabs(timeText.get()).empty()) return std::nullopt;
    if (!timeOptions().empty()) return std::nullopt;
    return std::string(ComposerWording::timeNotUnderstood);
}

// The option and the tray are still read after closeTray(), so both must be the caller's own
// values and not references into the model's tray.
void ComposerModel::chooseTimeOption(const TimeOption& option, const Tray& in) {
    if (!in.isTimeTray()) return;
    closeTray();
    if (const auto* reminder = std::get_if<Tray::ThreadReminder>(&in.value)) {
        setFollowUp(reminder->thread, option.date);
    } else if (in == Tray::sendLater()) {
        // A row without a date is ignored here, so send() is never called from this tray with an
        // empty time.
        if (option.date) send(option.date);
    } else if (isEditing()) {
        editDraft([&option](ComposeDraft& draft) { draft.remindAt = option.date; });
        if (announce) announce(reminderAnnouncement(*this, option.date));
    }
}

void ComposerModel::openThreadReminder(ThreadID thread) { openTray(Tray::threadReminder(std::move(thread))); }

// Returns at once and leaves followUps untouched. The outcome is announced by
// storeThreadReminder() when the back end answers.
void ComposerModel::setFollowUp(ThreadID thread, std::optional<Date> at) {
    Task::spawn(main_, [weak = weak_from_this(), composing = composing, thread = std::move(thread), at] {
        return storeThreadReminder(weak, composing, thread, at);
    });
}

std::optional<ThreadFollowUp> ComposerModel::followUp(const ThreadID& thread) const {
    const auto found = followUps.get().find(thread);
    if (found == followUps.get().end()) return std::nullopt;
    return found->second;
}

// A reminder that has fired is worded from the day the mail was sent, a waiting one from the time
// it is due.
std::string ComposerModel::followUpLine(const ThreadFollowUp& followUp) const {
    if (followUp.hasFired) {
        return ComposerWording::noReplySince(ComposerWording::dayText(followUp.sentAt, clock(), calendar, locale));
    }
    return ComposerWording::remindsYou(timeWording(followUp.remindAt));
}

void ComposerModel::cancelSchedule() {
    // The isEditing() check has to come first, because the session is dereferenced right after it.
    if (!isEditing() || !session.get()->draft.scheduledFor) return;
    editDraft([](ComposeDraft& draft) { draft.scheduledFor = std::nullopt; });
    if (announce) announce(std::string(ComposerWording::scheduleCancelled));
}

void ComposerModel::setAsksForReadReceipt(bool on) {
    // Asking for the value already set ends here, so it causes neither an edit nor a repeated
    // announcement.
    if (!isEditing() || session.get()->draft.asksForReadReceipt == on) return;
    editDraft([on](ComposeDraft& draft) { draft.asksForReadReceipt = on; });
    if (announce) announce(std::string(on ? ComposerWording::asksReadReceipt : ComposerWording::noReadReceipt));
}

void ComposerModel::toggleReadReceipt() {
    // Without a session this is false, and the call below is then left to the isEditing() check in
    // setAsksForReadReceipt().
    const bool asks = session.get() && session.get()->draft.asksForReadReceipt;
    setAsksForReadReceipt(!asks);
}

}  // namespace velmo
