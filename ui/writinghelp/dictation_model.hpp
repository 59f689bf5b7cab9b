#pragma once
// The composer's view of one dictation pipeline: the phase, live transcript, level and quiet flag
// its line shows, the speech models it knows of and installs, and the callbacks through which a
// running dictation reports to the draft. Main thread only, like every callback it makes; the
// pipeline works elsewhere and its events are applied here, on the main executor.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>

#include "core/dictation/dictation_values.hpp"
#include "platform/async/task.hpp"
#include "ui/observation/observable.hpp"

namespace velmo {

class Dictation;
struct DictationEvent;

// Whether a language is offered for dictation: every language but one whose speech model this
// computer is known not to have.
[[nodiscard]] bool offersDictationLanguage(const std::map<DictationLanguage, DictationModelState>& states,
                                           DictationLanguage language) noexcept;

class DictationModel : public std::enable_shared_from_this<DictationModel> {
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

        // Not idle.
        [[nodiscard]] bool isActive() const { return *this != idle(); }
        // Downloading, preparing, listening or finishing.
        [[nodiscard]] bool isBusy() const;
        // A notice of a problem: failed, needsMicrophone, needsModel or unavailable.
        [[nodiscard]] bool isProblem() const;

        bool operator==(const Phase&) const = default;
    };

    using ModelStates = std::map<DictationLanguage, DictationModelState>;
    using OnUpdate = std::function<void(const DictationTranscript&)>;
    // The last transcript, whether polishing was asked for, and whether a new language restarts it.
    using OnFinish = std::function<void(const DictationTranscript&, bool polish, bool restart)>;
    using OnLanguageChange = std::function<void(DictationLanguage)>;

    // Every task of the model runs on `main`, the interface's executor.
    [[nodiscard]] static std::shared_ptr<DictationModel> make(std::shared_ptr<const Dictation> dictation,
                                                              DictationLanguage language, asio::any_io_executor main);
    virtual ~DictationModel() = default;
    DictationModel(const DictationModel&) = delete;
    DictationModel& operator=(const DictationModel&) = delete;

    // Setting `idle` from outside dismisses the notice of a problem phase.
    Observable<Phase> phase{Phase::idle()};
    Observable<DictationLanguage> language{DictationLanguage::english};
    Observable<DictationTranscript> transcript{};
    Observable<float> level{0.0F};
    Observable<bool> isQuiet{false};
    // A language without an entry: nothing is known of its model yet.
    Observable<ModelStates> modelStates{};
    // Installations started from the settings, and their progress.
    Observable<std::map<DictationLanguage, double>> downloads{};
    Observable<std::set<DictationLanguage>> failedDownloads{};

    // Installed by the composer at every start, replacing the earlier ones.
    OnUpdate onUpdate{};
    OnFinish onFinish{};
    OnLanguageChange onLanguageChange{};
    // Called by the line's "Open Settings"; the model never calls it.
    std::function<void()> openMicrophoneSettings{};
    std::function<void(const std::string&)> announce{};

    [[nodiscard]] bool isActive() const { return phase->isActive(); }
    [[nodiscard]] bool isBusy() const { return phase->isBusy(); }
    [[nodiscard]] bool isListening() const { return phase.get() == Phase::listening(); }
    // None for a test twin that plays the pipeline itself.
    [[nodiscard]] const std::shared_ptr<const Dictation>& dictation() const noexcept { return dictation_; }

    // Starts a run unless one is downloading, preparing, listening or finishing; `onUpdate` and
    // then `onFinish` follow for it. A run waits for the audio of the one before it to stop.
    virtual void start(DictationLanguage language);
    // Ends what runs: a run settles its last words, a download is cancelled, a problem goes.
    virtual void stop(bool polish);
    // Drops any run or download at once: the transcript stays, no callback follows.
    virtual void cancel();
    // Switches the language; a running dictation restarts in it, a problem tries again in it.
    virtual void select(DictationLanguage language);
    // A problem phase goes back to idle; any other is kept.
    void dismiss();
    // Installs the current language's model, its progress in the phase; dictation then begins.
    void downloadModel();
    // Installs a language's model for the settings, its progress in `downloads`.
    void downloadModel(DictationLanguage language);
    // Asks the recogniser for each language's model state, German first.
    asio::awaitable<void> refreshModelStates();
    // Warms the language's model up, without waiting for it.
    void prepareModel(DictationLanguage language);

protected:
    DictationModel(std::shared_ptr<const Dictation> dictation, DictationLanguage language, asio::any_io_executor main);
    // For a test twin that overrides the four commands and plays the pipeline's part itself.
    DictationModel() = default;

private:
    void apply(const DictationEvent& event);
    void endRun(const DictationTranscript& heard, std::optional<DictationError> error);
    void failStart(DictationError error);
    // Stops the audio once the task that may be starting it has ended; a later start waits for it.
    void stopAudioAfter(std::optional<Task> previous);
    void say(const std::string& text) const;

    std::shared_ptr<const Dictation> dictation_{};
    asio::any_io_executor main_{};
    std::optional<Task> task_{};
    // The last stop of the audio still running; a start waits for it.
    std::optional<Task> stopping_{};
    std::int64_t serial_ = 0;
    bool stopRequested_ = false;
    bool polishRequested_ = false;
    std::optional<DictationLanguage> restartLanguage_{};
};

}  // namespace velmo
