/*
 * Turns model state that is passed in into the texts and choices of the writing help settings,
 * without changing that state. Accounts and spaces become note targets, a dictation language gets
 * a status line and an install decision, and an account gets a plan for its tone profile. The
 * wording classes supply most of the text; the code here decides which text applies and which
 * source wins when several do.
 */
#include "ui/settings/writing_help_settings.hpp"

#include "ui/writinghelp/dictation_wording.hpp"
#include "ui/writinghelp/tone_wording.hpp"

namespace velmo {

std::string WritingHelpSettingsWording::installLabel(DictationLanguage language) {
    return std::string(DictationWording::download) + " " + std::string(displayName(language)) + " for dictation";
}

std::string WritingHelpSettingsWording::languageChipLabel(DictationLanguage language, std::string_view email) {
    return std::string(displayName(language)) + " for " + std::string(email);
}

std::string WritingHelpSettingsWording::learnLabel(std::string_view email) {
    return std::string(ToneWording::learnTitle) + " for " + std::string(email);
}

std::string WritingHelpSettingsWording::deleteLabel(std::string_view email) {
    return "Delete the tone profile of " + std::string(email);
}

std::string accountRowTitle(const AccountSummary& account) {
    return account.shortName ? *account.shortName : account.email;
}

std::vector<WritingNotesEditor::Target> writingNoteTargets(const std::vector<AccountSummary>& accounts,
                                                           const std::vector<SpaceSummary>& spaces) {
    std::vector<WritingNotesEditor::Target> targets;
    targets.reserve(accounts.size() + spaces.size());
    // Accounts come first, then spaces, each in the order given: two accounts and three spaces
    // fill places 0 to 1 and 2 to 4.
    for (const AccountSummary& account : accounts) {
        targets.push_back({WritingNoteLevel::account(account.id), accountRowTitle(account)});
    }
    for (const SpaceSummary& space : spaces) targets.push_back({WritingNoteLevel::space(space.id), space.name});
    return targets;
}

std::string dictationModelLine(DictationLanguage language, const std::map<DictationLanguage, double>& downloads,
                               const std::set<DictationLanguage>& failedDownloads,
                               const DictationModel::ModelStates& states) {
    // Checked before the failures, so a language that is downloading again shows its progress even
    // while it is still in `failedDownloads`.
    if (const auto running = downloads.find(language); running != downloads.end()) {
        return DictationWording::downloading(language, running->second);
    }
    if (failedDownloads.contains(language)) {
        return DictationWording::message(DictationError::modelDownloadFailed, language);
    }
    const auto known = states.find(language);
    // A language without an entry is passed on as nullopt, which keeps "not known" apart from
    // every real state.
    return DictationWording::modelStateLabel(known == states.end() ? std::nullopt
                                                                   : std::optional<DictationModelState>(known->second));
}

bool offersModelInstall(DictationLanguage language, const std::map<DictationLanguage, double>& downloads,
                        const DictationModel::ModelStates& states) {
    const auto known = states.find(language);
    // An unknown state offers nothing. Failed downloads play no part, so a language whose download
    // failed is offered again while its state is still `needsDownload`.
    return known != states.end() && known->second == DictationModelState::needsDownload && !downloads.contains(language);
}

ToneAccessoryPlan toneAccessoryPlan(const ToneProfileModel& tone, const AccountSummary& account,
                                    const Calendar& calendar, const Locale& locale) {
    ToneAccessoryPlan plan;
    const bool hasProfile = tone.accountsWithProfile().contains(account.id);
    if (hasProfile) {
        // `at` throws for an id without an entry, so this relies on `accountsWithProfile` naming
        // only ids that `profiles` holds.
        const ToneProfile& profile = tone.profiles->at(account.id);
        if (profile.learnedAt) {
            plan.learnedLine = ToneWording::learnedLine(profile.learnedAt->date(), profile.sampleCount, calendar, locale);
        }
    }
    const auto counted = tone.sampleCounts->find(account.id);
    // An account not counted yet is treated as having 0 samples, which also leaves the learn
    // button below disabled.
    const std::int64_t samples = counted == tone.sampleCounts->end() ? 0 : counted->second;
    plan.sampleLine = ToneWording::sendNotice(samples);
    // Held in a local because `learning` points into its value.
    const ToneProfileModel::Phase phase = tone.phase(account.id);
    // While learning runs, only the reading line is set here, and the button fields keep the
    // plan's defaults.
    if (const auto* learning = std::get_if<ToneProfileModel::Phase::Learning>(&phase.value)) {
        plan.readingLine = ToneWording::progress(learning->characters);
    } else {
        plan.showsLearn = true;
        // Without samples the button is still shown, but it cannot be used.
        plan.learnEnabled = samples > 0;
        plan.learnLabel = WritingHelpSettingsWording::learnLabel(account.email);
        // Follows the profile itself, not the learned line: a profile without `learnedAt` has no
        // such line but can be deleted.
        plan.showsDelete = hasProfile;
        if (hasProfile) plan.deleteLabel = WritingHelpSettingsWording::deleteLabel(account.email);
    }
    plan.failure = ToneWording::failure(phase);
    // An empty text counts as no failure; left in place, it would keep the store's notice from
    // being looked up.
    if (plan.failure && plan.failure->empty()) plan.failure.reset();
    // A save or delete the store refused says so under the same buttons.
    if (!plan.failure) {
        // Reached only when the phase reports no failure, so a failure to learn takes precedence
        // over a notice.
        if (const auto notice = tone.notices->find(account.id); notice != tone.notices->end()) plan.failure = notice->second;
    }
    return plan;
}

}  // namespace velmo
