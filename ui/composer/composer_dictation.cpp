// Dictation into the open draft: where the words go, writing them live as the recogniser hears
// them, the passage a finished dictation leaves for writing help to polish, stopping on an edit,
// Escape, and the language kept per account.
#include <utility>
#include <variant>

#include "platform/text/utf8_text.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/writinghelp/dictation_model.hpp"
#include "ui/writinghelp/dictation_wording.hpp"
#include "ui/writinghelp/writing_help_model.hpp"

namespace velmo {
namespace {

using DictationPhase = DictationModel::Phase;

// A phase that isn't held as a `Simple` value gives false, whatever `among` lists.
bool isSimpleDictationPhase(const DictationPhase& phase, std::initializer_list<DictationPhase::Simple> among) {
    const auto* simple = std::get_if<DictationPhase::Simple>(&phase.value);
    if (!simple) return false;
    for (const auto one : among) {
        if (*simple == one) return true;
    }
    return false;
}

// Downloading, preparing, listening or finishing.
bool isActiveDictationPhase(const DictationPhase& phase) { return phase.isBusy(); }

}  // namespace

bool ComposerModel::isDictating() const {
    const auto& model = dictation.get();
    return model && isActiveDictationPhase(model->phase.get());
}

// Stopping here doesn't end things at once: the model settles its words and then reports to
// `dictationDidFinish`, which records them.
void ComposerModel::toggleDictation() {
    if (isDictating()) {
        dictation.get()->stop(false);
        return;
    }
    startDictation();
}

void ComposerModel::startDictation() {
    const std::shared_ptr<DictationModel> model = dictation.get();
    // A phase that tells of a problem isn't active, so dictation can be started again from there.
    if (!session.get() || !isEditing() || !model || isActiveDictationPhase(model->phase.get())) return;
    // A copy, because committing the inputs below can change the recipients of the open draft.
    const ComposeDraft draft = session.get()->draft;
    if (tray.get()) closeTray();
    // Addresses typed but not yet committed become recipients before the focus moves on to the
    // body.
    for (const Field field : {Field::to, Field::cc, Field::bcc}) commitInput(field);
    dictated.set(std::nullopt);
    // Fixed once, on the body as it is before any word is heard. Each report is placed against
    // this anchor, so "hello" replaces an earlier "hel" instead of following it.
    dictationAnchor = dictationAnchorFor(draft.body);
    dictationDraftID = draft.id;
    // The composer owns the model and the model keeps these callbacks. A shared pointer in them
    // would form a cycle that is never freed; a weak one also turns late calls into no-ops once
    // the composer is gone.
    const std::weak_ptr<ComposerModel> weak = weak_from_this();
    model->onUpdate = [weak](const DictationTranscript& transcript) {
        if (auto composer = weak.lock()) composer->dictationDidUpdate(transcript);
    };
    model->onFinish = [weak](const DictationTranscript& transcript, bool polish, bool restart) {
        if (auto composer = weak.lock()) composer->dictationDidFinish(transcript, polish, restart);
    };
    model->onLanguageChange = [weak](DictationLanguage language) {
        if (auto composer = weak.lock()) composer->dictationLanguageDidChange(language);
    };
    model->start(dictationLanguage(draft.accountID));
}

void ComposerModel::stopDictation(bool polish) {
    if (const auto& model = dictation.get()) model->stop(polish);
}

// Tells the caller whether the key was used up. False, with no model or an idle one, leaves it for
// the next thing Escape can do.
bool ComposerModel::dismissDictation() {
    const auto& model = dictation.get();
    if (!model) return false;
    const DictationPhase& phase = model->phase.get();
    if (isActiveDictationPhase(phase)) {
        model->stop(false);
        return true;
    }
    if (phase == DictationPhase::idle()) return false;
    model->dismiss();  // takes the problem's notice away
    return true;
}

// Clearing the draft's ID matters as much as the cancel: a report that still arrives no longer
// matches the open draft and is dropped.
void ComposerModel::endDictation() {
    if (const auto& model = dictation.get(); model && model->phase.get() != DictationPhase::idle()) model->cancel();
    dictationAnchor.reset();
    dictationDraftID.reset();
    dictated.set(std::nullopt);
}

void ComposerModel::chooseDictationLanguage(DictationLanguage language) {
    const std::shared_ptr<DictationModel> model = dictation.get();
    if (!model) return;
    // While a dictation runs, remembering is left to `dictationLanguageDidChange`, which the model
    // reaches through `onLanguageChange`.
    if (!isActiveDictationPhase(model->phase.get())) {
        std::optional<std::string> accountID;
        if (session.get()) accountID = session.get()->draft.accountID;
        rememberDictationLanguage(accountID, language);
    }
    model->select(language);
}

void ComposerModel::dictationLanguageDidChange(DictationLanguage language) {
    std::optional<std::string> accountID;
    if (session.get()) accountID = session.get()->draft.accountID;
    rememberDictationLanguage(accountID, language);
}

// The passage's range counts into the body it was recorded with, so it may be polished only while
// the draft's body is still exactly that text.
bool ComposerModel::canPolishDictation() const {
    const auto& passage = dictated.get();
    return passage && isEditing() && writingHelp.get() && offersWritingHelp() && session.get() &&
           session.get()->draft.body == passage->body;
}

void ComposerModel::polishDictation() {
    if (!session.get() || !dictated.get() || !canPolishDictation() || !writingHelp.get()) return;
    // Copied so that the target stays whole even if a step below clears `dictated`.
    const DictatedPassage passage = *dictated.get();
    for (const Field field : {Field::to, Field::cc, Field::bcc}) commitInput(field);
    if (!session.get()) return;
    presentWritingHelp(RewriteTarget{RewriteTarget::Selection{passage.range, passage.text}}, false, true);
}

void ComposerModel::keepDictationAsSpoken() {
    dictated.set(std::nullopt);
    focusBodyEnd();
}

void ComposerModel::dictationBodyDidChange(const std::string& body) {
    // Dropped at the first difference and not kept for later, so typing a character and deleting
    // it again doesn't bring the polish back.
    if (dictated.get() && dictated.get()->body != body) dictated.set(std::nullopt);
    if (!dictationAnchor) return;
    dictationAnchor.reset();
    // The user took over: what was heard so far stays, the rest is not written. A speech model
    // still downloading goes on.
    const auto& model = dictation.get();
    if (model && isSimpleDictationPhase(model->phase.get(), {DictationPhase::Simple::listening,
                                                             DictationPhase::Simple::preparing,
                                                             DictationPhase::Simple::finishing})) {
        model->cancel();
    }
}

// A real selection wins and is replaced, then the caret, then the end of the user's own text. An
// empty selection counts as none.
DictationAnchor ComposerModel::dictationAnchorFor(const std::string& body) const {
    BodyRange range;
    if (bodySelection && bodySelection->lower != bodySelection->upper) {
        range = *bodySelection;
    } else if (bodyCaret) {
        range = BodyRange{*bodyCaret, *bodyCaret};
    } else {
        // After the user's own text: the words go below what was written, above the signature.
        const std::string own = session.get() ? session.get()->draft.ownText() : std::string();
        // Stays 0 when the user has written nothing, which puts the words above a signature.
        int offset = 0;
        if (!own.empty()) {
            // `find` counts bytes while ranges count UTF-16 units, hence the conversion. For
            // "Hello\n\n-- \nAnn" with "Hello" as own text the offset is 5. If the own text isn't
            // found, the end of the body is used.
            const std::size_t found = body.find(own);
            const std::size_t end = found == std::string::npos ? body.size() : found + own.size();
            offset = static_cast<int>(utf16Length(std::string_view(body).substr(0, end)));
        }
        range = BodyRange{offset, offset};
    }
    return DictationAnchor::inBody(body, range);
}

// The flag is up just while `setBody` runs, so code reached from there can tell the recogniser's
// words from typing, which would end the dictation.
void ComposerModel::writeDictatedBody(std::string body) {
    isWritingDictation = true;
    setBody(std::move(body));
    isWritingDictation = false;
}

void ComposerModel::dictationDidUpdate(const DictationTranscript& transcript) {
    // Words heard for a draft that is no longer open are dropped.
    if (!session.get() || dictationDraftID != session.get()->id()) return;
    // There is no anchor if the user typed while the speech model was downloading, so a new one is
    // made from the body as it is now.
    if (!dictationAnchor) dictationAnchor = dictationAnchorFor(session.get()->draft.body);
    writeDictatedBody(dictationAnchor->placing(transcript.text()).body);
}

void ComposerModel::dictationDidFinish(const DictationTranscript& transcript, bool polish, bool restart) {
    const bool forOpenDraft = session.get() && dictationDraftID == session.get()->id();
    if (dictationAnchor && forOpenDraft) {
        // Emptied before writing and restarting, so the anchor a restart sets below isn't lost.
        const DictationAnchor anchor = *std::exchange(dictationAnchor, std::nullopt);
        // Words still being recognised are dropped: only what the recogniser settled stays.
        DictationAnchor::Placement placed = anchor.placing(transcript.final);
        // Passes a copy, because the passage takes the same body by move further down.
        writeDictatedBody(placed.body);
        // Puts the caret after the new words, so the next dictation carries on there.
        bodyCaret = placed.range.upper;
        bodySelection.reset();
        if (!trimWhitespaceAndNewlines(transcript.final).empty()) {
            DictatedPassage passage{.text = transcript.final, .range = placed.range, .body = std::move(placed.body)};
            // Counted before the passage is moved into `dictated`.
            const int words = passage.wordCount();
            dictated.set(std::move(passage));
            if (announce) announce(DictationWording::dictated(words));
        }
        requestFocus(Field::body, placed.caret);
        // A restart comes before a polish, so a change of language isn't interrupted by the
        // writing help tray.
        if (restart) {
            startDictation();
        } else if (polish && canPolishDictation()) {
            polishDictation();
        }
        return;
    }
    // Nothing is written for another draft or after the user took over, but a restart that was
    // asked for still happens.
    dictationAnchor.reset();
    if (restart) startDictation();
}

}  // namespace velmo
