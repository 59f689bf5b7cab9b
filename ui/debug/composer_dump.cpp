/*
 * Turns the current state of the session's composer into labelled text lines. composerDumpLines
 * takes the composer and the inbox from the session, reads the composer's clock once and joins the
 * blocks its helpers return: draft, composer state, outgoing mail, writing help, dictation, then
 * reading pane and provider. The block order is fixed, and the last block is written even without
 * a composer. Small functions turn enums and variants into words, so the block builders only
 * concatenate. sentHeaderLines works on plain mail text and needs no session.
 */
#include "ui/debug/composer_dump.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>

#include "platform/enums/raw_value.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/composer/composer_wording.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/practice/simulated_mail_provider.hpp"
#include "ui/practice/synthetic_engine.hpp"
#include "ui/practice/synthetic_inbox_source.hpp"
#include "ui/reading/thread_pane_model.hpp"
#include "ui/session/app_session.hpp"
#include "ui/session/search_script.hpp"
#include "ui/writinghelp/dictation_model.hpp"
#include "ui/writinghelp/writing_help_model.hpp"
#include "ui/writinghelp/writing_notes_editor.hpp"

namespace velmo {
namespace {

using Date = std::chrono::system_clock::time_point;

std::string count(std::size_t value) { return std::to_string(value); }

// Keeps just the email of each person and drops the display name. An empty list gives an empty
// text, so the label stays in the dump with nothing after it.
std::string addresses(const std::vector<Participant>& people) {
    std::vector<std::string> emails;
    for (const Participant& person : people) emails.push_back(person.email);
    return dumpJoined(emails, ", ");
}

// The last enumerator breaks out to the return below the switch, so each path returns a text, and
// there is no default that would hide a newly added field from compiler warnings. The other enum
// functions here have the same shape.
std::string composerFieldName(ComposerField field) {
    switch (field) {
        case ComposerField::to: return "to";
        case ComposerField::cc: return "cc";
        case ComposerField::bcc: return "bcc";
        case ComposerField::subject: return "subject";
        case ComposerField::body: break;
    }
    return "body";
}

// The last branch takes whichever alternative the tests before it left over and reads its count. A
// new alternative without a count therefore stops the build here, but one that has a count would
// be printed as manyRecipients until it gets its own branch.
std::string frictionName(const SendFriction& friction) {
    return std::visit(
        [](const auto& value) -> std::string {
            using Case = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Case, SendFriction::NoRecipients>) return "noRecipients";
            else if constexpr (std::is_same_v<Case, SendFriction::InvalidAddress>) return "invalidAddress(" + value.address + ")";
            else if constexpr (std::is_same_v<Case, SendFriction::AttachmentsTooLarge>) {
                // The total comes first and the limit second: a total of 30 against a limit of 25
                // prints "attachmentsTooLarge(30, 25)".
                return "attachmentsTooLarge(" + std::to_string(value.total) + ", " + std::to_string(value.limit) + ")";
            } else if constexpr (std::is_same_v<Case, SendFriction::EmptySubject>) return "emptySubject";
            else if constexpr (std::is_same_v<Case, SendFriction::MissingAttachment>) return "missingAttachment(" + value.word + ")";
            else return "manyRecipients(" + std::to_string(value.count) + ")";
        },
        friction.value);
}

// Names nest when a tray carries data: a friction tray about the address "x" gives
// "friction(invalidAddress(x))".
std::string composerTrayName(const ComposerTray& tray) {
    return std::visit(
        [](const auto& value) -> std::string {
            using Case = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Case, ComposerTray::Suggestions>) return "suggestions(" + composerFieldName(value.field) + ")";
            else if constexpr (std::is_same_v<Case, ComposerTray::Friction>) return "friction(" + frictionName(value.friction) + ")";
            else if constexpr (std::is_same_v<Case, ComposerTray::ThreadReminder>) return "threadReminder(" + value.thread.threadID + ")";
            else {
                // What is left here is the Plain enum, whose values carry no data, so an ordinary
                // switch can name them.
                switch (value) {
                    case ComposerTray::Plain::from: return "from";
                    case ComposerTray::Plain::sendLater: return "sendLater";
                    case ComposerTray::Plain::remindMe: return "remindMe";
                    case ComposerTray::Plain::rewrite: break;
                }
                return "rewrite";
            }
        },
        tray.value);
}

// The composer is passed in for its timeWording, which words the other times in the dump too. The
// lambda may hold it by reference because std::visit calls it before this function returns.
std::string phaseName(const ComposeSendPhase& phase, const ComposerModel& composer) {
    return std::visit(
        [&composer](const auto& value) -> std::string {
            using Case = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Case, ComposeSendPhase::Scheduled>) return "scheduled(" + composer.timeWording(value.sendsAt) + ")";
            else if constexpr (std::is_same_v<Case, ComposeSendPhase::Failed>) return "failed(" + std::string(rawValue(value.reason)) + ")";
            else if constexpr (std::is_same_v<Case, ComposeSendPhase::Retrying>) return "retrying";
            else if constexpr (std::is_same_v<Case, ComposeSendPhase::Sending>) return "sending";
            else return "sent";
        },
        phase.value);
}

// The whole seconds until the undoable send goes out, rounded up; 0 once it is due.
std::string sendButtonText(const ComposerSendState& state, Date now) {
    return std::visit(
        [now](const auto& value) -> std::string {
            using Case = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Case, ComposerSendState::Undoable>) {
                // The duration is kept as a double so that the fraction reaches ceil. Converting
                // to whole seconds first would cut 3.2 s to 3, where the dump must say 4.
                const double left = std::chrono::duration<double>(value.receipt.sendsAt - now).count();
                const auto seconds = static_cast<long long>(std::ceil(left));
                // Any time still left rounds up to at least 1, so 0 appears just when the send is
                // due or past. One second overdue gives -1 here, which is also shown as 0.
                return "undo, " + std::to_string(seconds < 1 ? 0 : seconds) + " s left";
            } else if constexpr (std::is_same_v<Case, ComposerSendState::Sending>) return "sending";
            else if constexpr (std::is_same_v<Case, ComposerSendState::Sent>) return "sent";
            else return "send";
        },
        state.value);
}

// Gives a single line when no session is open and ten lines otherwise. Callers that pick lines by
// position must allow for both lengths.
std::vector<std::string> draftLines(const ComposerModel& composer) {
    const auto& open = composer.session.get();
    if (!open) return {std::string("composer: ") + (composer.isOpening.get() ? "opening" : "closed")};
    const ComposeDraft& draft = open->draft;
    std::string text = draft.ownText();
    std::string joined;
    // A line break in the body becomes " / ", which keeps the whole text on one dump line:
    // "First\nSecond" is shown as "First / Second". Without this the body could add lines that
    // look like other entries of the dump.
    for (const char character : text) {
        if (character == '\n') joined += " / ";
        else joined += character;
    }
    std::vector<std::string> files;
    // Each file is its name and its size with a space between, such as "plan.pdf 2048".
    for (const ComposeAttachment& file : draft.attachments) files.push_back(file.filename + " " + std::to_string(file.size));
    // Shared by the scheduled and the reminder line: a missing date is written as "no" and not
    // left blank.
    const auto time = [&composer](const std::optional<Date>& date) {
        return date ? composer.timeWording(*date) : std::string("no");
    };
    // A new mail is called floating, and every other kind of draft is said to be in a thread.
    // Fields without a value still get their line, so the block keeps its length and order.
    return {
        "composer: " + std::string(rawValue(draft.kind)) + (draft.kind == DraftKind::new_ ? " floating" : " in thread"),
        "composer to: " + addresses(draft.to),
        "composer cc: " + addresses(draft.cc),
        "composer subject: " + draft.subject,
        "composer text: " + joined,
        "composer files: " + dumpJoined(files, ", "),
        "composer quotes: " + draft.quotedSender.value_or("nothing"),
        "composer scheduled: " + time(draft.scheduledFor),
        "composer reminder: " + time(draft.remindAt),
        "composer editable: " + truthWord(composer.isEditing()),
    };
}

// Always gives seven lines, whether or not a draft is open, with "none" or an empty list where
// there is nothing to tell.
std::vector<std::string> composerStateLines(const ComposerModel& composer, Date now) {
    const auto& tray = composer.tray.get();
    std::optional<std::string> note;
    // A note on a field wins. The attachment limit text is asked for only when there is no such
    // note, so the two are never shown together.
    if (const auto& field = composer.fieldNote.get()) note = field->text;
    else note = composer.attachmentLimitText();
    std::vector<std::string> phases;
    // Only the phase of each mail is listed, in the outbox's order, so two mails being sent give
    // "sending, sending".
    for (const ComposeSendStatus& status : composer.outbox.outgoing.get()) phases.push_back(phaseName(status.phase, composer));
    return {
        "send button: " + sendButtonText(composer.sendState.get(), now),
        "composer tray: " + (tray ? composerTrayName(*tray) : std::string("none")),
        "composer note: " + note.value_or("none"),
        "composer failure: " + composer.sendFailure.get().value_or("none"),
        "outgoing: " + dumpJoined(phases, ", "),
        "drafts in threads: " + count(composer.threadDrafts.get().size()) + ", new: " + count(composer.newDrafts.get().size()),
        "discarded: " + truthWord(composer.discarded.get().has_value()),
    };
}

// The number of lines varies: the thread, list, reply field, time options and reminder lines
// appear only when they have something to say, while "scheduled:" and "reminders:" are always
// written. Look lines up by label here, not by position.
std::vector<std::string> outgoingLines(const ComposerModel& composer, const std::optional<ThreadID>& open, Date now) {
    std::vector<std::string> lines;
    // This call and the next get the same open thread and the same instant, so the line inside the
    // thread and the one outside it describe one moment.
    if (const auto line = composer.outbox.outgoingLineInThread(open, now)) lines.push_back("thread line: " + line->text);
    if (const auto line = composer.outbox.outgoingLineOutside(open, now)) lines.push_back("list line: " + line->text);
    if (open) {
        if (const auto draft = composer.unsentDraft(*open)) lines.push_back("reply field: " + ComposerWording::draftTitle(*draft));
    }
    // The options are asked for only while a time tray is open. With another tray, or none, the
    // line is left out altogether.
    if (const auto& tray = composer.tray.get(); tray && tray->isTimeTray()) {
        std::vector<std::string> options;
        for (const ComposerTimeOption& option : composer.timeOptions()) options.push_back(option.title + " " + option.detail.value_or(""));
        lines.push_back("time options: " + dumpJoined(options, " | "));
    }
    std::vector<std::string> scheduled;
    // A status that has no time to show is still listed, with "?" in its place, so the list does
    // not hide a scheduled mail.
    for (const ComposeSendStatus& status : composer.outbox.scheduledSends(now)) {
        scheduled.push_back(status.subject + " at " +
                            (status.scheduledFor ? composer.timeWording(*status.scheduledFor) : std::string("?")));
    }
    lines.push_back("scheduled: " + dumpJoined(scheduled, ", "));
    // The reminder line is about the open thread alone, while the count after it covers all of the
    // composer's follow-ups. A count above zero without a reminder line is therefore normal.
    if (open) {
        if (const auto followUp = composer.followUp(*open)) lines.push_back("reminder line: " + composer.followUpLine(*followUp));
    }
    lines.push_back("reminders: " + count(composer.followUps.get().size()));
    return lines;
}

std::string helpStepName(WritingHelpModel::Step step) {
    switch (step) {
        case WritingHelpModel::Step::turnedOff: return "turnedOff";
        case WritingHelpModel::Step::disclosure: return "disclosure";
        case WritingHelpModel::Step::rewrite: return "rewrite";
        case WritingHelpModel::Step::notes: break;
    }
    return "notes";
}

// The writing phase carries a number of characters, as in "writing 120". The alternatives phase
// prints no number, since the line before it in the dump already counts them.
std::string helpPhaseText(const WritingHelpModel::Phase& phase) {
    using Phase = WritingHelpModel::Phase;
    return std::visit(
        [](const auto& value) -> std::string {
            using Case = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Case, Phase::Writing>) return "writing " + std::to_string(value.characters);
            else if constexpr (std::is_same_v<Case, Phase::Alternatives>) return "alternatives";
            else if constexpr (std::is_same_v<Case, Phase::Incomplete>) return "incomplete " + std::string(rawValue(value.reason));
            else if constexpr (std::is_same_v<Case, Phase::Failed>) return "failed " + value.error.logName();
            else {
                switch (value) {
                    case Phase::Simple::idle: return "idle";
                    case Phase::Simple::declined: return "declined";
                    case Phase::Simple::tooLong: return "too long";
                    case Phase::Simple::needsKey: break;
                }
                return "needs key";
            }
        },
        phase.value);
}

std::string levelName(WritingNoteLevel::Kind kind) {
    switch (kind) {
        case WritingNoteLevel::Kind::thread: return "thread";
        case WritingNoteLevel::Kind::space: return "space";
        case WritingNoteLevel::Kind::account: break;
    }
    return "account";
}

// Without a notes editor the line keeps its form: no levels, "none" selected, and the tone and
// tags of a default-constructed WritingNotes.
std::string notesLine(const WritingHelpModel& help) {
    const std::shared_ptr<WritingNotesEditor>& notes = help.notes();
    std::vector<std::string> levels;
    std::string selected = "none";
    WritingNotes inEffect;
    if (notes) {
        for (const WritingNotesEditor::Target& target : notes->targets.get()) levels.push_back(levelName(target.level.kind()));
        if (const auto& level = notes->selected.get()) selected = levelName(level->kind());
        // The tone and tags come from the layered notes and not from the selected level alone, so
        // they need not match what that level holds by itself.
        inEffect = notes->layeredNotes();
    }
    return "writing notes: levels [" + dumpJoined(levels, ", ") + "], selected " + selected + ", tone " +
           std::string(rawValue(inEffect.resolvedTone())) + ", tags " + count(inEffect.allTags().size());
}

// A composer without writing help adds no lines at all. The local shared pointer keeps the model
// alive until the lines are built.
std::vector<std::string> writingHelpLines(const ComposerModel& composer) {
    const std::shared_ptr<WritingHelpModel> help = composer.writingHelp.get();
    if (!help) return {};
    const auto& context = help->context.get();
    return {
        "writing help: offered " + truthWord(composer.offersWritingHelp()) + ", step " + helpStepName(help->step.get()) +
            ", alternatives " + count(help->alternatives().size()),
        "writing help phase: " + helpPhaseText(help->phase.get()) + ", can undo rewrite: " + truthWord(composer.canUndoRewrite()),
        "writing help polishing: " + truthWord(context && context->isPolish),
        notesLine(*help),
    };
}

std::string dictationErrorName(DictationError error) {
    switch (error) {
        case DictationError::microphoneDenied: return "microphoneDenied";
        case DictationError::microphoneUnavailable: return "microphoneUnavailable";
        case DictationError::modelUnsupported: return "modelUnsupported";
        case DictationError::modelNotInstalled: return "modelNotInstalled";
        case DictationError::modelDownloadFailed: return "modelDownloadFailed";
        case DictationError::recognitionFailed: return "recognitionFailed";
        case DictationError::audioFileUnreadable: break;
    }
    return "audioFileUnreadable";
}

std::string dictationPhaseName(const DictationModel::Phase& phase) {
    using Phase = DictationModel::Phase;
    return std::visit(
        [](const auto& value) -> std::string {
            using Case = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Case, Phase::Downloading>) {
                // Progress is a fraction of one and is rounded to the nearest percent: 0.256 gives
                // 26%.
                return "downloading(" + std::to_string(std::lround(value.progress * 100)) + "%)";
            } else if constexpr (std::is_same_v<Case, Phase::Failed>) return "failed(" + dictationErrorName(value.error) + ")";
            else {
                switch (value) {
                    case Phase::Simple::idle: return "idle";
                    case Phase::Simple::preparing: return "preparing";
                    case Phase::Simple::listening: return "listening";
                    case Phase::Simple::finishing: return "finishing";
                    case Phase::Simple::needsMicrophone: return "needsMicrophone";
                    case Phase::Simple::needsModel: return "needsModel";
                    case Phase::Simple::unavailable: break;
                }
                return "unavailable";
            }
        },
        phase.value);
}

// Pieces of the text between runs of white space.
std::size_t spokenWordCount(std::string_view text) {
    // A word is counted at its first character, so its length and the number of spaces around it
    // do not matter. In "ab  c" the a gives 1, the b adds nothing, the spaces end the word and the
    // c gives 2.
    std::size_t words = 0;
    bool inWord = false;
    for (const char character : text) {
        // The white space is spelled out because std::isspace depends on the locale and is
        // undefined for negative char values, which bytes of non-ASCII text can be. Such bytes
        // count as part of a word here.
        const bool space = character == ' ' || character == '\t' || character == '\n' || character == '\r' ||
                           character == '\v' || character == '\f';
        if (!space && !inWord) ++words;
        // Must come after the test above, which needs to know whether the character before this
        // one belonged to a word.
        inWord = !space;
    }
    return words;
}

// The two lines count different things: the first counts the words of the dictation model's
// transcript, the second those of the dictated text the composer holds, or 0 if it holds none. The
// numbers can differ.
std::vector<std::string> dictationLines(const ComposerModel& composer) {
    const std::shared_ptr<DictationModel> dictation = composer.dictation.get();
    if (!dictation) return {};
    const auto& dictated = composer.dictated.get();
    return {
        "dictation: " + dictationPhaseName(dictation->phase.get()) + ", language " +
            std::string(rawValue(dictation->language.get())) + ", words " + count(spokenWordCount(dictation->transcript->text())) +
            ", quiet " + truthWord(dictation->isQuiet.get()),
        "dictated words: " + std::to_string(dictated ? dictated->wordCount() : 0) +
            ", can polish: " + truthWord(composer.canPolishDictation()),
    };
}

// Accepts a null inbox, because the session may have none. The pane then counts as empty and the
// provider is still reported.
std::vector<std::string> paneAndProviderLines(const AppSession& session, const InboxModel* inbox) {
    std::vector<std::string> lines;
    const ThreadPaneModel* pane = inbox ? inbox->threadPane.get() : nullptr;
    const std::vector<ThreadMessage> messages = pane ? pane->messages.get() : std::vector<ThreadMessage>{};
    // The newest message is the last in the list. The empty check has to come first, since back()
    // on an empty vector is undefined.
    lines.push_back("pane messages: " + count(messages.size()) +
                    ", newest from me: " + truthWord(!messages.empty() && messages.back().isFromMe()));
    std::vector<std::string> sent;
    // With any other kind of source the cast gives null and the list stays empty, so the dump says
    // that the provider took 0 mails.
    if (const auto practice = std::dynamic_pointer_cast<SyntheticInboxSource>(session.source.get())) {
        if (practice->engine() && practice->engine()->provider()) sent = practice->engine()->provider()->sent();
    }
    lines.push_back("provider took: " + count(sent.size()));
    if (!sent.empty()) {
        // Only the last mail's headers are listed, directly below the count. Moving the lines is
        // fine because the vector returned by sentHeaderLines is a temporary that lives until the
        // loop ends.
        for (std::string& line : sentHeaderLines(sent.back())) lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace

// Works in a strict order: find the end of the header block, unfold it, split it into fields, drop
// what a cut has left incomplete, then choose by name. Splitting before unfolding would turn each
// continuation line into a field of its own and lose it.
std::vector<std::string> sentHeaderLines(std::string_view sent) {
    const std::size_t blank = sent.find("\r\n\r\n");
    // Without the blank line the kept text either is all header or ends inside the header block.
    const bool isCut = blank == std::string_view::npos && sent.size() >= SimulatedMailProvider::keptSentBytes;
    // The line break that ends the last header is left out of the block, so splitting a complete
    // block does not leave an empty field at its end.
    const std::string_view block = blank == std::string_view::npos ? sent : sent.substr(0, blank);
    std::string unfolded;
    for (std::size_t at = 0; at < block.size(); ++at) {
        // A line break followed by a space continues the header, and the three characters become
        // one space: "a\r\n b" turns into "a b". The loop's own step adds the third to the two
        // skipped here. Near the end substr simply returns less, which cannot match.
        if (block.substr(at, 3) == "\r\n ") {
            unfolded += ' ';
            at += 2;
        } else {
            unfolded += block[at];
        }
    }
    std::vector<std::string> fields;
    for (std::size_t start = 0; start <= unfolded.size();) {
        // Taking the smaller value turns "not found" into the end of the text. For "A: 1\r\nB: 2"
        // the fields are 0 to 4 and 6 to 10, then start becomes 12 and the loop ends.
        const std::size_t end = std::min(unfolded.find("\r\n", start), unfolded.size());
        fields.push_back(unfolded.substr(start, end - start));
        start = end + 2;
    }
    // A text that stops right after a line break has an empty last field, so both that and the
    // header before it go. A text that stops within a header loses only that one: "To: a\r\nRefer"
    // at the size limit leaves "To: a".
    if (isCut) {
        // The header the cut runs through may go on past it, folded: it is not shown half.
        if (!fields.empty() && fields.back().empty()) fields.pop_back();
        if (!fields.empty()) fields.pop_back();
    }
    std::vector<std::string> lines;
    for (const std::string& field : fields) {
        // Without a colon the whole field is taken as the name, so an empty field matches nothing
        // below. The comparison is exact, including upper and lower case.
        const std::string name = field.substr(0, field.find(':'));
        if (name == "To" || name == "Cc" || name == "Subject" || name == "In-Reply-To" || name == "References" ||
            name == "Content-Type") {
            lines.push_back("  " + field);
        }
    }
    return lines;
}

std::vector<std::string> composerDumpLines(AppSession& session) {
    const std::shared_ptr<ComposerModel> composer = session.composer.get();
    const std::shared_ptr<InboxModel> inbox = session.model.get();
    std::vector<std::string> lines;
    // Takes the block by value, so the helpers' temporary vectors are moved in and their strings
    // are moved on without copying.
    const auto append = [&lines](std::vector<std::string> more) {
        for (std::string& line : more) lines.push_back(std::move(line));
    };
    if (composer) {
        // Read once and handed on, so the countdown on the send button and the outgoing and
        // scheduled lines agree on the time. Separate readings could put a mail on different sides
        // of its due time within one dump.
        const Date now = composer->clock();
        std::optional<ThreadID> open;
        // Stays empty without an inbox or an open thread, and the lines about a particular thread
        // then drop out.
        if (inbox && inbox->openThread.get()) open = inbox->openThread.get()->id;
        append(draftLines(*composer));
        append(composerStateLines(*composer, now));
        append(outgoingLines(*composer, open, now));
        append(writingHelpLines(*composer));
        append(dictationLines(*composer));
    } else {
        // The same text that draftLines gives for a composer without a draft, but here none of the
        // other composer lines follow.
        lines.emplace_back("composer: closed");
    }
    append(paneAndProviderLines(session, inbox.get()));
    return lines;
}

}  // namespace velmo
