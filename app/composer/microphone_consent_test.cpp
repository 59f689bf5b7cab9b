/*
 * Drives the consent dialog with real pointer input and checks what reaches the dictation model
 * and the defaults file. The fixture builds dictations from scripted audio and a scripted
 * recognizer, while the prompt and the stored consent are the real ones. A test starts a
 * dictation, answers the dialog by its button label, then runs the main loop until the model
 * reaches the expected state.
 */
#include "app/composer/microphone_consent.hpp"

#include <adwaita.h>
#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/gtk/main_loop_context.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "app/gtk/x11_window.hpp"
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

// The button of `root`'s tree whose label is `label`, through GTK itself: a C++ wrapper made for
// the dialog would outlive it.
GtkWidget* buttonLabelled(GtkWidget* root, std::string_view label) {
    // A button with another label, or with none, is not the end of the search: its children are
    // still walked below.
    if (GTK_IS_BUTTON(root)) {
        const char* text = gtk_button_get_label(GTK_BUTTON(root));
        if (text != nullptr && label == text) return root;
    }
    for (GtkWidget* child = gtk_widget_get_first_child(root); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
        // Depth first, so the first match in child order wins.
        if (GtkWidget* found = buttonLabelled(child, label)) return found;
    }
    return nullptr;
}

// Clicks the centre of a shown widget as pointAtCentre does, through GTK alone.
bool clickWidget(GtkWidget* widget) {
    GtkNative* native = gtk_widget_get_native(widget);
    graphene_point_t centre{};
    centre.x = static_cast<float>(gtk_widget_get_width(widget)) / 2;
    centre.y = static_cast<float>(gtk_widget_get_height(widget)) / 2;
    graphene_point_t inWindow{};
    if (!gtk_widget_compute_point(widget, GTK_WIDGET(native), &centre, &inWindow)) return false;
    double frameX = 0;
    double frameY = 0;
    // Widget coordinates start at the window's content, the X11 window at its surface, and this
    // offset lies between them. A 100 by 34 button at (200, 150) has its centre at (250, 167);
    // with an offset of (20, 20) the click goes to (270, 187), after a first move to (271, 187).
    gtk_native_get_surface_transform(native, &frameX, &frameY);
    const auto xid = x11WindowID(gtk_native_get_surface(native));
    if (!xid) return false;
    const int x = static_cast<int>(inWindow.x + frameX);
    const int y = static_cast<int>(inWindow.y + frameY);
    // A move of its own first, so that the button hears the pointer arrive.
    const auto moveTo = [&xid](int toX, int toY) {
        return xdotool("mousemove --window " + std::to_string(*xid) + " " + std::to_string(toX) + " " +
                       std::to_string(toY));
    };
    return moveTo(x + 1, y) && moveTo(x, y) && xdotool("click 1");
}

// The shown message dialog, if any.
GtkWindow* shownDialog() {
    GListModel* toplevels = gtk_window_get_toplevels();
    for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
        auto* shown = GTK_WINDOW(g_list_model_get_item(toplevels, i));
        // `g_list_model_get_item` hands over a reference, which has to be given back on each turn
        // or the window would never be freed.
        g_object_unref(shown);  // the list keeps it
        // The test's own window is in the same list, so the type decides; an unmapped dialog
        // counts as closed.
        if (ADW_IS_MESSAGE_DIALOG(shown) && gtk_widget_get_mapped(GTK_WIDGET(shown))) return shown;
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
        // Dictations are cancelled while the window their prompt points at still exists, and
        // parked coroutines are ended while `loop` does, since the members are destroyed only
        // after TearDown.
        for (auto& model : models) model->cancel();
        iterateMainLoopUntil([] { return true; });
        window.destroy();
        endParkedCoroutines(loop.context());
    }

    // A microphone dictation whose consent is kept in the defaults file, asking through the dialog.
    std::shared_ptr<DictationModel> dictation() {
        // The window is looked up when the dialog is shown, not here.
        const auto prompt = microphoneConsentPrompt(loop.executor(), [this] { return &window; });
        // Each dictation gets its own consent object and its own DefaultsFile on the same path, so
        // an earlier answer can reach a later dictation only through the file.
        auto consent = std::make_shared<ConsentMicrophoneAccess>(
            std::make_shared<DefaultsFile>(defaultsPath), [this, prompt]() -> asio::awaitable<bool> {
                // Counts calls of the prompt, not starts of a dictation: a start settled by the
                // stored answer leaves it alone.
                ++asked;
                co_return co_await prompt();
            });
        auto pipeline = std::make_shared<Dictation>(
            std::make_shared<ScriptedAudioSource>(9, false, true, 0.55F),
            std::make_shared<ScriptedRecognizer>("Thursday works for me", std::nullopt, AsyncRuntime::shared().workers()),
            std::move(consent));
        // The fixture keeps every model so that TearDown can cancel it, even after a failed
        // assertion has left the test early.
        models.push_back(DictationModel::make(std::move(pipeline), DictationLanguage::english, loop.executor()));
        return models.back();
    }
    // Waits for the dialog and clicks its button labelled `label`.
    void answer(std::string_view label) {
        GtkWidget* button = nullptr;
        ASSERT_TRUE(iterateMainLoopUntil([&] {
            GtkWindow* shown = shownDialog();
            button = shown ? buttonLabelled(GTK_WIDGET(shown), label) : nullptr;
            // A button can be found before it has been laid out; with a width of 0 its computed
            // centre would not lie inside it.
            return button != nullptr && gtk_widget_get_width(button) > 0;
        }));
        // The root of the button is the dialog itself, so the wording is checked on the very
        // dialog about to be clicked.
        auto* made = ADW_MESSAGE_DIALOG(gtk_widget_get_root(button));
        EXPECT_STREQ(adw_message_dialog_get_heading(made), "Allow Velmo to use the microphone?");
        EXPECT_STREQ(adw_message_dialog_get_body(made),
                     "Dictation runs on this computer. Your voice is never stored or sent anywhere.");
        ASSERT_TRUE(clickWidget(button));
        // Waits for the dialog to go, so that a later search cannot pick up this one.
        ASSERT_TRUE(iterateMainLoopUntil([] { return shownDialog() == nullptr; }));
    }
    // Opens the file anew for each reading instead of asking the object the dictation wrote
    // through.
    std::optional<nlohmann::json> storedConsent() const {
        return DefaultsFile(defaultsPath).value(std::string(ConsentMicrophoneAccess::kDefaultsKey));
    }

    // Declaration order matters: GTK is started before the window and label are built, and
    // `folder` exists before `defaultsPath` is made from it. Destruction runs the other way round.
    GtkStarted started;
    MainLoopContext loop;
    TemporaryDirectory folder;
    std::filesystem::path defaultsPath = folder.path() / "defaults.json";
    Gtk::Window window;
    Gtk::Label filler{"Draft"};
    int asked = 0;
    std::vector<std::shared_ptr<DictationModel>> models;
};

TEST_F(MicrophoneConsentTest, TheFirstDictationAsksAndAnAllowIsKeptSoTheNextStartAsksNothing) {
    const auto first = dictation();
    first->start(DictationLanguage::english);
    answer(MicrophoneConsentWording::allow);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return first->isListening(); }));
    // Compared as JSON, so a missing value fails here just as a stored false does.
    EXPECT_EQ(storedConsent(), nlohmann::json(true));
    first->stop(false);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !first->isBusy(); }));

    // A new start, as after a relaunch: the consent is read from the file.
    const auto next = dictation();
    next->start(DictationLanguage::english);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return next->isListening(); }));
    // The first start raised the count from 0 to 1; the second reached listening without anyone
    // answering a dialog.
    EXPECT_EQ(asked, 1);
}

TEST_F(MicrophoneConsentTest, DontAllowLeavesDictationNeedingTheMicrophone) {
    const auto model = dictation();
    model->start(DictationLanguage::english);
    answer(MicrophoneConsentWording::deny);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return model->phase.get() == DictationModel::Phase::needsMicrophone(); }));
    // The refusal is stored as an explicit false, which differs from having no answer yet.
    EXPECT_EQ(storedConsent(), nlohmann::json(false));
    EXPECT_EQ(model->transcript.get().text(), "");
}

}  // namespace
}  // namespace velmo
