#include "app/composer/microphone_consent.hpp"

#include <adwaita.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/gtk/main_loop_context.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "core/dictation/consent_microphone_access.hpp"
#include "core/dictation/dictation.hpp"
#include "core/dictation/scripted_audio_source.hpp"
#include "core/dictation/scripted_recognizer.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/files/temporary_directory.hpp"
#include "ui/writinghelp/dictation_model.hpp"

namespace velmo {
namespace {

// The visible button of `root`'s tree whose label is `label`.
Gtk::Button* buttonLabelled(Gtk::Widget& root, std::string_view label) {
    if (auto* button = dynamic_cast<Gtk::Button*>(&root); button && button->get_label().raw() == label) return button;
    for (Gtk::Widget* child = root.get_first_child(); child != nullptr; child = child->get_next_sibling()) {
        if (Gtk::Button* found = buttonLabelled(*child, label)) return found;
    }
    return nullptr;
}

class MicrophoneConsentTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.set_default_size(480, 320);
        window.set_child(filler);
        ASSERT_TRUE(presentForInput(window, filler));
    }
    void TearDown() override {
        for (auto& model : models) model->cancel();
        iterateMainLoopUntil([] { return true; });
        if (dialog != nullptr) dialog->destroy();
        window.destroy();
        endParkedCoroutines(loop.context());
    }

    // A microphone dictation whose consent is kept in the defaults file, asking through the dialog.
    std::shared_ptr<DictationModel> dictation() {
        const auto prompt = microphoneConsentPrompt(loop.executor(), [this] { return &window; });
        auto consent = std::make_shared<ConsentMicrophoneAccess>(
            std::make_shared<DefaultsFile>(defaultsPath), [this, prompt]() -> asio::awaitable<bool> {
                ++asked;
                co_return co_await prompt();
            });
        auto pipeline = std::make_shared<Dictation>(
            std::make_shared<ScriptedAudioSource>(9, false, true, 0.55F),
            std::make_shared<ScriptedRecognizer>("Thursday works for me", std::nullopt, AsyncRuntime::shared().workers()),
            std::move(consent));
        models.push_back(DictationModel::make(std::move(pipeline), DictationLanguage::english, loop.executor()));
        return models.back();
    }
    // Waits for the dialog and clicks its button labelled `label`.
    void answer(std::string_view label) {
        Gtk::Button* button = nullptr;
        ASSERT_TRUE(iterateMainLoopUntil([&] {
            for (Gtk::Window* shown : Gtk::Window::list_toplevels()) {
                if (shown == &window || !ADW_IS_MESSAGE_DIALOG(shown->gobj()) || !shown->get_mapped()) continue;
                dialog = shown;
                button = buttonLabelled(*shown, label);
            }
            return button != nullptr && button->get_width() > 0;
        }));
        const auto* made = ADW_MESSAGE_DIALOG(dialog->gobj());
        EXPECT_STREQ(adw_message_dialog_get_heading(const_cast<AdwMessageDialog*>(made)),
                     "Allow Velmo to use the microphone?");
        EXPECT_STREQ(adw_message_dialog_get_body(const_cast<AdwMessageDialog*>(made)),
                     "Dictation runs on this computer. Your voice is never stored or sent anywhere.");
        ASSERT_TRUE(clickCentre(*button));
    }
    std::optional<nlohmann::json> storedConsent() const {
        return DefaultsFile(defaultsPath).value(std::string(ConsentMicrophoneAccess::kDefaultsKey));
    }

    GtkStarted started;
    MainLoopContext loop;
    TemporaryDirectory folder;
    std::filesystem::path defaultsPath = folder.path() / "defaults.json";
    Gtk::Window window;
    Gtk::Label filler{"Draft"};
    Gtk::Window* dialog = nullptr;
    int asked = 0;
    std::vector<std::shared_ptr<DictationModel>> models;
};

TEST_F(MicrophoneConsentTest, TheFirstDictationAsksAndAnAllowIsKeptSoTheNextStartAsksNothing) {
    const auto first = dictation();
    first->start(DictationLanguage::english);
    answer(MicrophoneConsentWording::allow);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return first->isListening(); }));
    EXPECT_EQ(storedConsent(), nlohmann::json(true));
    first->stop(false);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !first->isBusy(); }));

    // A new start, as after a relaunch: the consent is read from the file.
    const auto next = dictation();
    next->start(DictationLanguage::english);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return next->isListening(); }));
    EXPECT_EQ(asked, 1);
}

TEST_F(MicrophoneConsentTest, DontAllowLeavesDictationNeedingTheMicrophone) {
    const auto model = dictation();
    model->start(DictationLanguage::english);
    answer(MicrophoneConsentWording::deny);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return model->phase.get() == DictationModel::Phase::needsMicrophone(); }));
    EXPECT_EQ(storedConsent(), nlohmann::json(false));
    EXPECT_EQ(model->transcript.get().text(), "");
}

}  // namespace
}  // namespace velmo
