#pragma once
// The composer's view of dictation: the phase and language its line shows, the commands that start,
// stop, cancel and switch a dictation, and the callbacks through which a running dictation reports
// to the draft. Main thread only, like every callback it makes.
#include <functional>
#include <variant>

#include "core/dictation/dictation_values.hpp"
#include "ui/observation/observable.hpp"

namespace velmo {

class DictationModel {
public:
    struct Phase {
        // The speech model is being installed; progress from 0 to 1.
        struct Downloading {
            double progress = 0;
            bool operator==(const Downloading&) const = default;
        };
        struct Failed {
            DictationError error = DictationError::recognitionFailed;
            bool operator==(const Failed&) const = default;
        };
        enum class Simple { idle, preparing, listening, finishing, needsMicrophone, needsModel, unavailable };

        std::variant<Downloading, Failed, Simple> value{Simple::idle};

        [[nodiscard]] static Phase downloading(double progress) { return {Downloading{progress}}; }
        [[nodiscard]] static Phase failed(DictationError error) { return {Failed{error}}; }
        [[nodiscard]] static Phase idle() { return {Simple::idle}; }
        [[nodiscard]] static Phase preparing() { return {Simple::preparing}; }
        [[nodiscard]] static Phase listening() { return {Simple::listening}; }
        [[nodiscard]] static Phase finishing() { return {Simple::finishing}; }
        [[nodiscard]] static Phase needsMicrophone() { return {Simple::needsMicrophone}; }
        [[nodiscard]] static Phase needsModel() { return {Simple::needsModel}; }
        [[nodiscard]] static Phase unavailable() { return {Simple::unavailable}; }

        bool operator==(const Phase&) const = default;
    };

    using OnUpdate = std::function<void(const DictationTranscript&)>;
    // The last transcript, whether polishing was asked for, and whether a new language restarts it.
    using OnFinish = std::function<void(const DictationTranscript&, bool polish, bool restart)>;
    using OnLanguageChange = std::function<void(DictationLanguage)>;

    virtual ~DictationModel() = default;

    // Setting `idle` from outside dismisses the notice of a problem phase.
    Observable<Phase> phase{Phase::idle()};
    Observable<DictationLanguage> language{DictationLanguage::english};
    // Installed by the composer at every start, replacing the earlier ones.
    OnUpdate onUpdate{};
    OnFinish onFinish{};
    OnLanguageChange onLanguageChange{};

    // Starts a dictation unless one is downloading, preparing, listening or finishing; `onUpdate`
    // and then `onFinish` follow for it.
    virtual void start(DictationLanguage language) = 0;
    // Ends the running dictation, settling its last words; a problem phase goes back to idle.
    virtual void stop(bool polish) = 0;
    // Drops the running dictation: no `onFinish` follows.
    virtual void cancel() = 0;
    // Switches the language; a running dictation restarts in it.
    virtual void select(DictationLanguage language) = 0;
};

}  // namespace velmo
