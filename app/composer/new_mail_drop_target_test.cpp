/*
 * Drops real files on the target and checks which compose intents reach the scripted back end and
 * which files the model holds as pending. The model's work runs on the fixture's own `main` queue,
 * so `drop` drains it before a test looks at the results.
 */
#include "app/composer/new_mail_drop_target.hpp"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/window.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/gtk/file_drag_fixture.hpp"
#include "ui/composer/composer_model_fixture.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"

namespace velmo {
namespace {

// The target around a stand-in for the reading pane, in a window that takes real drops.
class NewMailDropTargetTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"plan", "notes"}) {
            // The process id keeps test processes running side by side from sharing files.
            files.push_back(std::filesystem::temp_directory_path() /
                            ("velmo-new-mail-drop-" + std::to_string(getpid()) + "-" + name + ".txt"));
            // The temporary stream closes at the end of the statement, so the file is written in
            // full before any drag.
            std::ofstream(files.back()) << name;
        }
        pane.set_size_request(500, 500);
        target = std::make_unique<NewMailDropTarget>(pane, composer.model);
        window.set_decorated(false);
        window.set_default_size(500, 500);
        window.set_child(*target);
        ASSERT_TRUE(presentForInput(window, pane));
    }
    void TearDown() override {
        // The drag source stops before its window goes, and the target is taken out of the window
        // before it is destroyed.
        source.stop();
        window.unset_child();
        window.destroy();
        target.reset();
        for (const auto& file : files) std::filesystem::remove(file);
        composer.main.runUntilIdle();
    }
    // True says that the drag was carried out, not that the files were accepted: refused drops
    // return true as well.
    bool drop() {
        const bool dropped = source.dropOnto(window, pane, files);
        composer.main.runUntilIdle();
        return dropped;
    }
    void allowAccount() { composer.model->accounts.set({listedAccount("a1", "me@example.com")}); }

    GtkStarted started;
    ComposerFixture composer;
    Gtk::Window window;
    Gtk::Box pane;
    std::unique_ptr<NewMailDropTarget> target;
    FileDragSource source;
    std::vector<std::filesystem::path> files;
};

}  // namespace

TEST_F(NewMailDropTargetTest, TwoFilesDroppedOnThePaneStartANewMailWithBoth) {
    allowAccount();
    // Holding back the draft's answer keeps the model between the request and an open session, the
    // state the last check needs.
    composer.back->delays["draft"] = std::chrono::hours(1);  // the new mail stays opening
    EXPECT_TRUE(target->isEnabled());
    ASSERT_TRUE(drop());
    ASSERT_EQ(composer.back->intents, std::vector<ComposeIntent>{ComposeIntent::new_("a1")});
    EXPECT_EQ(composer.model->pendingFiles.get(), files);
    EXPECT_FALSE(target->isEnabled()) << "a mail being opened takes no second drop";
}

TEST_F(NewMailDropTargetTest, WithAReplyOpenOrNoAccountTheDropIsRefused) {
    // The fixture starts with no accounts, so this half runs before `allowAccount`.
    EXPECT_FALSE(target->isEnabled()) << "no account to write from";
    ASSERT_TRUE(drop());
    EXPECT_TRUE(composer.back->intents.empty());
    EXPECT_TRUE(composer.model->pendingFiles.get().empty());

    allowAccount();
    // The account is now there, so the open reply alone causes the refusal.
    composer.openSession(composerDraft("d1", kComposerThread, "reply"));
    EXPECT_FALSE(target->isEnabled());
    ASSERT_TRUE(drop());
    EXPECT_TRUE(composer.back->intents.empty());
    EXPECT_TRUE(composer.model->pendingFiles.get().empty());
    EXPECT_EQ(composer.draft().id, "d1") << "the reply stays open";
}

}  // namespace velmo
