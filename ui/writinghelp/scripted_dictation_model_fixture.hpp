#pragma once
// Test fixture: a dictation model without a pipeline that records the composer's commands and moves from listening
// through finishing to idle or failed; the test plays the pipeline's reports through `report` and
// `finish`, and may put it into any phase (downloading, preparing, a problem) by setting `phase`.
#include <optional>
#include <vector>

#include "ui/writinghelp/dictation_model.hpp"

namespace velmo {

class ScriptedDictationModel final : public DictationModel {
public:
    std::vector<DictationLanguage> starts;
    std::vector<bool> stops;  // the polish flag of each stop
    bool stopRequested = false;  // a stop came while preparing
    int cancels = 0;
    std::vector<DictationLanguage> selections;

    void start(DictationLanguage chosen) override {
        starts.push_back(chosen);
        if (isBusy()) return;
        if (language.get() != chosen) language.set(chosen);
        transcript.set({});
        polish_ = false;
        stopRequested = false;
        restart_.reset();
        phase.set(Phase::listening());
    }
    void stop(bool polish) override {
        stops.push_back(polish);
        if (std::holds_alternative<Phase::Downloading>(phase->value)) {
            cancel();
        } else if (phase.get() == Phase::preparing()) {
            polish_ = polish;
            stopRequested = true;
        } else if (phase.get() == Phase::listening()) {
            polish_ = polish;
            phase.set(Phase::finishing());
        } else if (phase->isProblem()) {
            phase.set(Phase::idle());
        }
    }
    void cancel() override {
        ++cancels;
        phase.set(Phase::idle());
    }
    void select(DictationLanguage chosen) override {
        selections.push_back(chosen);
        if (chosen == language.get()) return;
        if (onLanguageChange) onLanguageChange(chosen);
        const bool problem = std::holds_alternative<Phase::Failed>(phase->value) ||
                             phase.get() == Phase::needsModel() || phase.get() == Phase::unavailable();
        if (problem) {
            language.set(chosen);
            phase.set(Phase::idle());
            start(chosen);
        } else if (phase.get() == Phase::preparing() || phase.get() == Phase::listening()) {
            restart_ = chosen;
            stop(false);
        } else {
            language.set(chosen);
        }
    }

    // The pipeline heard more: stored, then handed to the composer.
    void report(DictationTranscript heard) {
        transcript.set(std::move(heard));
        if (onUpdate) onUpdate(transcript.get());
    }
    // The dictation ends, with an error or without; a language chosen meanwhile restarts it.
    void finish(std::optional<DictationError> error = std::nullopt) {
        const bool polish = !error && polish_;
        const bool restart = !error && restart_.has_value();
        if (restart) language.set(*restart_);
        restart_.reset();
        phase.set(error ? Phase::failed(*error) : Phase::idle());
        if (onFinish) onFinish(transcript.get(), polish, restart);
    }

private:
    bool polish_ = false;
    std::optional<DictationLanguage> restart_{};
};

}  // namespace velmo
