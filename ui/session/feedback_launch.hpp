#pragma once
#include <functional>
#include <memory>

#include "ui/session/launch_options.hpp"
#include "ui/feedback/feedback.hpp"

namespace velmo {

class SettingsModel;

// Writes one line per sound to a file descriptor (standard error by default), for scripted runs
// that check which sounds played.
class LoggingSoundPlayer final : public FeedbackSoundPlaying {
public:
    explicit LoggingSoundPlayer(int descriptor = 2) : descriptor_(descriptor) {}
    void prepare() override {}
    // "feedback sound archive\n", in one write.
    void play(FeedbackMoment moment) override;

private:
    int descriptor_;
};

// Chooses the process's feedback from the launch options' sound mode.
struct FeedbackLaunch {
    // The user's switches, read from the settings' device settings at each play: empty until the
    // session's settings exist, and sounds and haptics are off until then.
    struct Switches {
        std::weak_ptr<SettingsModel> settings{};
    };

    // What only the application can make: the desktop's sound player and the current input kind.
    struct Desktop {
        std::function<std::shared_ptr<FeedbackSoundPlaying>()> makeLivePlayer{};
        std::function<FeedbackInput()> currentInput{};
        std::shared_ptr<FeedbackHapticPerforming> haptics{};
    };

    // `live` plays through the desktop's player, `silent` plays nothing, `log` writes every sound
    // whatever the user's switch. Haptics follow the user's switch in every mode.
    [[nodiscard]] static std::shared_ptr<Feedback> makeFeedback(const LaunchOptions& options,
                                                                std::shared_ptr<const Switches> switches,
                                                                Desktop desktop);
};

}  // namespace velmo
