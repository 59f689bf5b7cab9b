#pragma once
// Test fixture: a dictation model that records the composer's commands and moves from listening
// through finishing to idle or failed; the test plays the pipeline's reports through `report` and
// `finish`.
#include <optional>
#include <vector>

#include "ui/writinghelp/dictation_model.hpp"

namespace velmo {

class ScriptedDictationModel final : public DictationModel {
public:
    std::vector<DictationLanguage> starts;
    std::vector<bool> stops;  // the polish flag of each stop
    int cancels = 0;
    std::vector<DictationLanguage> selections;
    DictationTranscript transcript{};

    [[nodiscard]] bool isActive() const {
        const auto* simple = std::get_if<Phase::Simple>(&phase->value);
        return std::holds_alternative<Phase::Downloading>(phase->value) ||
               (simple && (*simple == Phase::Simple::preparing || *simple == Phase::Simple::listening ||
                           *simple == Phase::Simple::finishing));
    }

    void start(DictationLanguage chosen) override {
        starts.push_back(chosen);
        if (isActive()) return;
        if (language.get() != chosen) language.set(chosen);
        transcript = {};
        polish_ = false;
        phase.set(Phase::listening());
    }
    void stop(bool polish) override {
        stops.push_back(polish);
        if (phase.get() == Phase::listening()) {
            polish_ = polish;
            phase.set(Phase::finishing());
        } else if (!isActive() && phase.get() != Phase::idle()) {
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
        language.set(chosen);
    }

    // The pipeline heard more: stored, then handed to the composer.
    void report(DictationTranscript heard) {
        transcript = std::move(heard);
        if (onUpdate) onUpdate(transcript);
    }
    // The dictation ends, with an error or without.
    void finish(std::optional<DictationError> error = std::nullopt) {
        const bool polish = !error && polish_;
        phase.set(error ? Phase::failed(*error) : Phase::idle());
        if (onFinish) onFinish(transcript, polish, false);
    }

private:
    bool polish_ = false;
};

}  // namespace velmo
