/*
 * Turns one scripted "compose" argument into calls on the session's composer. composeStep parses
 * the argument, reads the composer, the inbox and the open thread once, and offers the key to the
 * thread, field and sending handlers in turn. A handler returns true when the key is its own, even
 * if nothing could be done, and a key that none of them knows goes back to the caller. The
 * "attach" key also writes a zero-filled file into a private folder before the composer gets its
 * path.
 */
#include "ui/debug/compose_step.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

#include "platform/files/private_file.hpp"
#include "ui/debug/debug_driver_log.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/debug/well_step.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/reading/thread_pane_model.hpp"
#include "ui/session/app_session.hpp"

namespace velmo {
namespace {

constexpr const char* kAttachmentsFolder = "velmo-debug-attachments";
// The generated recipients' invented addresses.
constexpr const char* kRecipientDomain = "example.net";
// Used when "recipients" comes without a number or with text that is not one.
constexpr std::int64_t kDefaultRecipients = 12;

// Accepts a single path component only, so that joining it to a folder cannot lead out of that
// folder. A NUL is refused because the system calls take C strings and would stop reading the name
// there.
bool isPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// Splits at commas and drops empty pieces, so "a,,b" gives "a" and "b". The pieces are views into
// `text` and must not outlive it.
std::vector<std::string_view> commaPieces(std::string_view text) {
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0; start <= text.size();) {
        // Without a further comma the end of the text stands in for one, and the next start lies
        // past the end and stops the loop. For "report.pdf,2048" the cuts are at 10 and 15, so
        // start runs 0, 11, 16.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        if (comma > start) pieces.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return pieces;
}

// Every backslash followed by "n" is a line break: a script's step holds no real one.
std::string withLineBreaks(std::string_view text) {
    std::string result;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\\' && at + 1 < text.size() && text[at + 1] == 'n') {
            result.push_back('\n');
            // Steps over the "n" as well, which would otherwise be copied after the line break.
            ++at;
        } else {
            result.push_back(text[at]);
        }
    }
    return result;
}

// What one step reads of the session, once.
struct ComposeContext {
    // Only a reference: composeStep holds the shared pointer that keeps the composer alive for the
    // whole step.
    ComposerModel& composer;
    std::shared_ptr<InboxModel> inbox;
    std::optional<ThreadID> openThread;
};

// The draft's own text replaced, whatever stands below it (signature, quote) kept.
void replaceBody(ComposerModel& composer, const std::string& value) {
    const std::string text = withLineBreaks(value);
    // A copy, taken before setBody changes the draft that the body belongs to.
    std::string tail;
    if (const auto& open = composer.session.get()) {
        const std::string& body = open->draft.body;
        const std::string own = open->draft.ownText();
        const std::size_t found = own.empty() ? std::string::npos : body.find(own);
        // The tail starts right after the own text: with "Earlier words" at the top of the body it
        // begins at 13. If there is no own text, or it is not found in the body, the whole body is
        // the tail and the new text goes in front of it.
        tail = found == std::string::npos ? body : body.substr(found + own.size());
    }
    composer.setBody(text + tail);
}

void addGeneratedRecipients(ComposerModel& composer, std::string_view value) {
    const std::int64_t count = scriptWholeNumber(value).value_or(kDefaultRecipients);
    // Zero and negative counts are numbers, so they add nobody and do not fall back to the
    // default.
    if (count < 1) return;
    std::string typed;
    for (std::int64_t index = 1; index <= count; ++index) {
        // The comma after each address, the last one included, is what turns typed text into a
        // recipient; text without it stays in the input, as the "type" key shows.
        typed += "person" + std::to_string(index) + "@" + kRecipientDomain + ",";
    }
    composer.setInput(std::move(typed), ComposerField::to);
}

void attachGenerated(ComposerModel& composer, std::string_view value,
                     const std::optional<std::filesystem::path>& privateFolder) {
    const std::vector<std::string_view> pieces = commaPieces(value);
    // An empty value, or one of commas alone, names no file.
    if (pieces.empty()) return;
    // The size is the second piece, in KiB: "report.pdf,2048" asks for 2048, while "notes.txt" or
    // a size that is not a number gives 1. Further pieces are ignored.
    const std::int64_t sizeKiB = pieces.size() > 1 ? scriptWholeNumber(pieces[1]).value_or(1) : 1;
    if (!privateFolder) {
        debugDriverLog().error("Script attachment not made: no private folder for it");
        return;
    }
    // The file is complete under its final name before the composer hears of it; a refused one has
    // already been logged.
    if (const auto file = writeDebugAttachment(*privateFolder, pieces[0], sizeKiB)) composer.attach({*file});
}

// The time tray opened with that time text, and its first option for the text chosen.
void chooseFirstTime(ComposerModel& composer, const std::string& text, const ComposerTray& opened) {
    // Opening may have had no effect, for instance without a draft. Going on then would put the
    // text into, and choose from, whatever tray happens to be open.
    if (composer.tray.get() != opened) return;
    // The text has to be set before choosing, because the options depend on it.
    composer.timeText.set(text);
    composer.choose();
}

void sendReadReceipt(ComposerModel& composer, const InboxModel& inbox, const ThreadID& thread) {
    if (!inbox.threadPane) return;
    const std::vector<ThreadMessage>& messages = inbox.threadPane->messages.get();
    // The first message in the pane's order that asks is the one answered; later ones that ask are
    // left alone.
    const auto asking = std::ranges::find_if(messages, [](const ThreadMessage& message) {
        return message.summary.asksForReadReceipt;
    });
    if (asking != messages.end()) composer.outbox.sendReadReceipt(thread, asking->id);
}

void openQuickReply(ComposerModel& composer, const InboxModel& inbox, const ThreadID& thread, std::string_view value) {
    if (!inbox.threadPane) return;
    const std::vector<std::string> replies = inbox.threadPane->quickReplies();
    const auto number = scriptWholeNumber(value);
    // Scripts count replies from 1, so "quick=1" is index 0. Comparing as signed numbers rejects 0
    // and negatives before the subtraction below turns into an unsigned index.
    if (!number || *number < 1 || *number > static_cast<std::int64_t>(replies.size())) return;
    composer.open(ComposeIntent::reply(thread), replies[static_cast<std::size_t>(*number - 1)]);
}

// The keys that open a draft or act on the open thread; false when the key is none of them.
bool performThreadKey(const ComposeContext& context, const std::string& key, const std::string& value) {
    ComposerModel& composer = context.composer;
    // This list and the chain below have to agree: the chain's last branch takes every key it has
    // not named, so a key added only here would send a read receipt.
    const bool isThreadKey = key == "reply" || key == "replyall" || key == "forward" || key == "quick" ||
                             key == "threadremindtray" || key == "threadremind" || key == "sendreceipt";
    if (!isThreadKey) return false;
    // The key is known but has no thread to act on. Returning true keeps it from being handed back
    // to the caller as an unknown key.
    if (!context.openThread || !context.inbox) return true;
    const ThreadID& thread = *context.openThread;
    if (key == "reply") composer.open(ComposeIntent::reply(thread), std::nullopt);
    else if (key == "replyall") composer.open(ComposeIntent::replyAll(thread), std::nullopt);
    else if (key == "forward") composer.open(ComposeIntent::forward(thread), std::nullopt);
    else if (key == "quick") openQuickReply(composer, *context.inbox, thread, value);
    else if (key == "threadremindtray") composer.openThreadReminder(thread);
    else if (key == "threadremind") {
        composer.openThreadReminder(thread);
        chooseFirstTime(composer, value, ComposerTray::threadReminder(thread));
    } else {
        sendReadReceipt(composer, *context.inbox, thread);
    }
    return true;
}

// The keys that fill the open draft's fields; false when the key is none of them.
bool performFieldKey(ComposerModel& composer, const std::string& key, const std::string& value,
                     const std::optional<std::filesystem::path>& privateFolder) {
    // "to" ends its value with a comma so that the addresses become recipients, while "type"
    // leaves the text standing in the input as if half typed.
    if (key == "body") replaceBody(composer, value);
    else if (key == "subject") composer.setSubject(value);
    else if (key == "to") composer.setInput(value + ",", ComposerField::to);
    else if (key == "type") composer.setInput(value, ComposerField::to);
    else if (key == "cc") {
        // A bare "cc" only shows the field; without the check on the value a lone comma would be
        // typed into it.
        composer.showCc();
        if (!value.empty()) composer.setInput(value + ",", ComposerField::cc);
    } else if (key == "bcc") composer.showBcc();
    else if (key == "recipients") addGeneratedRecipients(composer, value);
    else if (key == "attach") attachGenerated(composer, value, privateFolder);
    else return false;
    return true;
}

// The keys of the trays, times and sending; false when the key is none of them.
bool performSendKey(ComposerModel& composer, const std::string& key, const std::string& value) {
    if (key == "from") composer.openFromTray();
    else if (key == "latertray") composer.openSendLater();
    else if (key == "later") {
        // The tray has to be opened first, since chooseFirstTime does nothing unless it finds this
        // very tray open.
        composer.openSendLater();
        chooseFirstTime(composer, value, ComposerTray::sendLater());
    } else if (key == "remindtray") composer.openRemindMe();
    else if (key == "remind") {
        composer.openRemindMe();
        chooseFirstTime(composer, value, ComposerTray::remindMe());
    } else if (key == "timetext") composer.timeText.set(value);
    else if (key == "scheduled") {
        // Only the first scheduled send is opened; with none scheduled the key is still used up.
        const std::vector<ComposeSendStatus> scheduled = composer.outbox.scheduledSends(composer.clock());
        if (!scheduled.empty()) composer.openScheduled(scheduled.front());
    } else if (key == "cancelschedule") composer.cancelSchedule();
    else if (key == "receipt") composer.toggleReadReceipt();
    else if (key == "send") composer.send(std::nullopt);
    else if (key == "hold") composer.holdsSent = true;  // nothing sets it back: the run keeps what it sent in view
    else if (key == "confirm") composer.choose();
    else if (key == "undo") composer.outbox.undoLastSend();
    else if (key == "discard") composer.discardDraft();
    else if (key == "undiscard") composer.restoreDiscardedDraft();
    else if (key == "close") (void)composer.dismiss();
    else return false;
    return true;
}

}  // namespace

std::optional<ComposeStepKey> composeStepKey(std::string_view argument) {
    // At most one cut, at the first "="; an empty piece on either side of it is dropped.
    std::vector<std::string_view> pieces;
    const std::size_t cut = argument.find('=');
    if (cut == std::string_view::npos) {
        pieces.push_back(argument);
    } else {
        pieces.push_back(argument.substr(0, cut));
        pieces.push_back(argument.substr(cut + 1));
    }
    // Dropping empties shifts what remains to the front: "=x" makes "x" the key, "to=" leaves the
    // key "to" with an empty value, and "=" leaves nothing.
    std::erase_if(pieces, [](std::string_view piece) { return piece.empty(); });
    if (pieces.empty()) return std::nullopt;
    std::string value = pieces.size() > 1 ? std::string(pieces[1]) : std::string();
    // Only the value is changed, so a key such as "new_mail" keeps its underscore.
    std::ranges::replace(value, '_', ' ');
    return ComposeStepKey{std::string(pieces[0]), std::move(value)};
}

std::optional<ComposeStepKey> composeStep(std::string_view argument, AppSession& session,
                                          const std::optional<std::filesystem::path>& privateFolder) {
    // The shared pointer is held to the end of the step, so the composer outlives it even if the
    // session's is replaced meanwhile.
    std::optional<ComposeStepKey> parsed = composeStepKey(argument);
    // A session always has a composer; a step without a key does nothing.
    const std::shared_ptr<ComposerModel> composer = session.composer.get();
    if (!parsed || !composer) return std::nullopt;
    // References into `parsed`, which stays in place until the function returns.
    const auto& [key, value] = *parsed;
    ComposeContext context{.composer = *composer, .inbox = session.model.get(), .openThread = std::nullopt};
    if (context.inbox && context.inbox->openThread.get()) context.openThread = context.inbox->openThread.get()->id;

    if (key == "new") {
        // A new mail needs an account to be written from; without one the key is used up and
        // nothing opens.
        if (const auto account = composer->composeAccountID()) composer->open(ComposeIntent::new_(*account), std::nullopt);
        return std::nullopt;
    }
    // The three key sets do not overlap, so at most one handler acts and the order of the calls
    // does not change the result.
    if (performThreadKey(context, key, value) || performFieldKey(*composer, key, value, privateFolder) ||
        performSendKey(*composer, key, value)) {
        return std::nullopt;
    }
    return parsed;
}

std::optional<std::filesystem::path> writeDebugAttachment(const std::filesystem::path& privateFolder,
                                                          std::string_view name, std::int64_t sizeKiB) {
    // The name and the size are checked before anything on disk is touched, so a refused call
    // creates no folder.
    if (!isPlainFileName(name)) {
        debugDriverLog().error("Script attachment not made: %{public}s is not a plain file name", name);
        return std::nullopt;
    }
    // The upper bound also keeps the length in bytes small: 25600 * 1024 is 26214400, far from
    // overflowing.
    if (sizeKiB < 0 || sizeKiB > kLargestDebugAttachmentKiB) {
        debugDriverLog().error("Script attachment not made: %ld KiB is not a size from 0 to %ld", sizeKiB,
                               kLargestDebugAttachmentKiB);
        return std::nullopt;
    }
    try {
        // The folders above the private one are ordinary folders of the user's, as for the dumps.
        if (privateFolder.has_parent_path()) std::filesystem::create_directories(privateFolder.parent_path());
        makePrivateDirectory(privateFolder, true);
        const std::filesystem::path folder = privateFolder / kAttachmentsFolder;
        makePrivateDirectory(folder, true);
        const std::filesystem::path target = folder / std::string(name);
        struct stat status {};
        // lstat looks at the entry itself. stat would follow a link and report the file behind it,
        // and the type check below would then accept a link to a plain file.
        if (::lstat(target.c_str(), &status) == 0) {
            // A link, a folder or a file of someone else's at the name stays as it is, and so does
            // whatever a link points to.
            if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
                debugDriverLog().error("Script attachment not made: %{public}s is taken by something else", name);
                return std::nullopt;
            }
        } else if (errno != ENOENT) {
            throw std::filesystem::filesystem_error("cannot read the entry", target,
                                                    std::error_code(errno, std::system_category()));
        }
        // A fresh file renamed over the name: an existing one is replaced, never written through
        // (a second hard link to it keeps its bytes).
        PrivateFileReplacement replacement = ReplacedFiles::ofFile(target).replacement(target.filename());
        // Growing an empty file this way fills it with zeros without a write loop: 2048 KiB
        // becomes 2097152 bytes. A size of 0 leaves it empty.
        if (::ftruncate(replacement.descriptor(), static_cast<off_t>(sizeKiB * 1024)) != 0) {
            throw std::filesystem::filesystem_error("cannot set the file's length", replacement.temporaryPath(),
                                                    std::error_code(errno, std::system_category()));
        }
        // The length is set before the commit, so the name never shows a file of the wrong size.
        replacement.commit({});
        return target;
    } catch (const std::filesystem::filesystem_error& error) {
        // Filesystem errors from the steps above, thrown here or in the helpers, end as one log
        // line and an empty result. Exceptions of other types pass through to the caller.
        debugDriverLog().error("Script attachment %{public}s not made: %{public}s", name, error.what());
        return std::nullopt;
    }
}

}  // namespace velmo
