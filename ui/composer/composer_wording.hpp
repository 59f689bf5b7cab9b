#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/sending/send_failure_reason.hpp"
#include "core/store/draft_kind.hpp"
#include "ui/composer/composer_field.hpp"
#include "ui/writinghelp/writing_help_wording.hpp"

namespace velmo {

class Calendar;
class Locale;
struct ComposeDraft;
struct Participant;
struct SendFriction;

// Every text the composer shows, in one place, so that the composer, its trays, the reply bar,
// the commands and the settings never word one thing two ways. Fixed English texts and pure
// builders: only numbers, byte counts, dates and times follow the locale and calendar the caller
// passes. Nothing here reads a clock or keeps state.
class ComposerWording {
public:
    using Date = std::chrono::system_clock::time_point;

    // The question asked before sending a mail that looks wrong.
    struct Check {
        std::string title{};                  // the check's heading
        std::optional<std::string> detail{};  // one more line, for few checks
        std::string confirm{};                // sends all the same
        std::string back{};                   // returns to the draft

        bool operator==(const Check&) const = default;
    };

    ComposerWording() = delete;

    static constexpr std::string_view send = "Send";
    static constexpr std::string_view undo = "Undo";
    static constexpr std::string_view sending = "Sending\u2026";
    static constexpr std::string_view sent = "Sent";
    static constexpr std::string_view waitingOffline = "Sends when you are back online.";
    static constexpr std::string_view waitingAccount = "Sends once the account is connected.";
    static constexpr std::string_view sendLater = "Send later";
    static constexpr std::string_view remindMe = "Remind me";
    static constexpr std::string_view reminderLabel = "If no reply by";
    static constexpr std::string_view timePlaceholder = "fri 9am, in 2 weeks";
    static constexpr std::string_view timeNotUnderstood = "No time in that. Try \u201cfri 9am\u201d or \u201cin 2 weeks\u201d.";
    static constexpr std::string_view noReminder = "No reminder";
    static constexpr std::string_view scheduleNote = "Sends when Velmo is open on one of your devices.";
    static constexpr std::string_view sendNow = "Send now";
    static constexpr std::string_view cancelSchedule = "Cancel schedule";
    static constexpr std::string_view keepSchedule = "Keep schedule";
    static constexpr std::string_view scheduleCancelled = "Schedule cancelled";
    static constexpr std::string_view reminderNote = "A reminder waits for a reply to your own mail.";
    static constexpr std::string_view askReadReceipt = "Ask for a read receipt";
    static constexpr std::string_view dontAskReadReceipt = "Don\u2019t ask for a read receipt";
    static constexpr std::string_view readReceiptNote = "Some mail apps ask the reader. Gmail does not.";
    static constexpr std::string_view asksReadReceipt = "Asks for a read receipt";
    static constexpr std::string_view noReadReceipt = "No read receipt";
    static constexpr std::string_view remove = "Remove";
    static constexpr std::string_view receiptRequested = "The sender asked for a read receipt";
    static constexpr std::string_view sendReceipt = "Send receipt";
    static constexpr std::string_view couldNotSend = "Couldn\u2019t send";
    static constexpr std::string_view sendFailedDraftSaved = "Couldn\u2019t send. Your draft is saved.";
    static constexpr std::string_view sendFailedDraftNotSaved = "Couldn\u2019t send: the draft couldn\u2019t be saved.";
    static constexpr std::string_view couldNotOpenDraft = "Couldn\u2019t open a draft.";
    static constexpr std::string_view couldNotOpenDraftDiskFull = "Couldn\u2019t open a draft: the disk is full.";
    // The draft is only in memory until a save goes through; Velmo tries again on its own.
    static constexpr std::string_view draftNotSaved = "Couldn\u2019t save the draft. Velmo keeps trying.";
    static constexpr std::string_view draftKeptOpen = "Couldn\u2019t save the draft, so it stays open.";
    static constexpr std::string_view draftSavedAfterAll = "The draft is saved.";
    static constexpr std::string_view draftDiscarded = "Draft discarded";
    static constexpr std::string_view backInDrafts = "Back in your drafts";
    // Writing help's answer in the body, and taken back.
    static constexpr std::string_view rewriteApplied = WritingHelpWording::replacedText;
    static constexpr std::string_view rewriteUnusable = WritingHelpWording::unusableText;
    static constexpr std::string_view rewriteUndone = WritingHelpWording::rewriteUndoneText;
    static constexpr std::string_view undoRewrite = "Undo the rewrite";

    // The card and its command bar.
    static constexpr std::string_view from = "From";
    static constexpr std::string_view subjectPlaceholder = "What is it about";
    static constexpr std::string_view attachedFiles = "Attached files";
    static constexpr std::string_view attachFiles = "Attach files";
    static constexpr std::string_view saveAsDraft = "Save as draft";
    static constexpr std::string_view save = "Save";
    static constexpr std::string_view rewrite = "Rewrite";
    static constexpr std::string_view rewriteOffer = "Offers other wordings for the draft or the selected text.";
    static constexpr std::string_view discard = "Discard";
    static constexpr std::string_view discardDraft = "Discard draft";
    // The To row's button that shows the Cc or Bcc row: "Add Cc".
    [[nodiscard]] static std::string addField(ComposerField field);

    [[nodiscard]] static std::string_view title(DraftKind kind) noexcept;
    [[nodiscard]] static std::string_view bodyPlaceholder(DraftKind kind) noexcept;
    [[nodiscard]] static std::string_view fieldName(ComposerField field) noexcept;

    // The recipient rows' prompt, shown while a field has no recipient.
    static constexpr std::string_view recipientPlaceholder = "Name or address";
    // A chip's remove button, named by what the chip shows.
    [[nodiscard]] static std::string removeLabel(std::string_view shown);
    // A recipient chip: its name, else its address; the tooltip "Name <address>" and the spoken
    // "Name, address", each the address alone without a name.
    [[nodiscard]] static std::string chipText(const Participant& recipient);
    [[nodiscard]] static std::string chipTooltip(const Participant& recipient);
    [[nodiscard]] static std::string chipSpokenLabel(const Participant& recipient);
    // An attachment chip, heard as the file's name and its size.
    [[nodiscard]] static std::string attachmentSpokenLabel(std::string_view filename, std::string_view size);

    [[nodiscard]] static std::string quotes(std::string_view name);
    [[nodiscard]] static std::string scheduledFor(std::string_view timeText);
    [[nodiscard]] static std::string remindsYou(std::string_view timeText);
    // The accessibility label of the sender row.
    [[nodiscard]] static std::string fromButtonLabel(std::string_view address);
    [[nodiscard]] static std::string sendsFrom(std::string_view address);
    [[nodiscard]] static std::string noReplySince(std::string_view dayText);
    // Whole seconds as plain ASCII digits: the countdown ticks too fast for grouping to matter.
    [[nodiscard]] static std::string sendingIn(std::int64_t seconds);
    [[nodiscard]] static std::string sendingReceiptIn(std::int64_t seconds);

    [[nodiscard]] static std::string failure(SendFailureReason reason);
    // "Draft", or "Draft: " and the first 80 characters of the user's own text with its white
    // space folded to single spaces.
    [[nodiscard]] static std::string draftTitle(const ComposeDraft& draft);
    // A file size with decimal units, zero written as a word.
    [[nodiscard]] static std::string bytes(std::int64_t count, const Locale& locale);
    // A moment ahead: "Today " and the time, the weekday and time within six days, else day and
    // month (and year when not now's), a comma and the time.
    [[nodiscard]] static std::string timeText(Date date, Date now, const Calendar& calendar, const Locale& locale);
    // A moment behind: "today", the weekday within six days, else day and month without a year.
    [[nodiscard]] static std::string dayText(Date date, Date now, const Calendar& calendar, const Locale& locale);

    // The note beside the field a friction concerns; absent for the frictions asked as checks.
    [[nodiscard]] static std::optional<std::string> fieldNote(const SendFriction& friction, const Locale& locale);
    // The question asked before sending; absent for the frictions shown as field notes.
    [[nodiscard]] static std::optional<Check> check(const SendFriction& friction);
};

}  // namespace velmo

// An absent detail hashes as its own marker, so no detail and an empty one differ.
template <>
struct std::hash<velmo::ComposerWording::Check> {
    std::size_t operator()(const velmo::ComposerWording::Check& check) const noexcept;
};
