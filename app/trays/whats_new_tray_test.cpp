#include "app/trays/whats_new_tray.hpp"

#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include <memory>
#include <string>
#include <vector>

#include "app/design/control_button.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/process/scripted_url_opener.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/whatsnew/whats_new_model.hpp"

namespace velmo {
namespace {

class WhatsNewTrayTest : public testing::Test {
protected:
    void TearDown() override {
        tray.reset();
        model.reset();
        main.runUntilNoWork();
    }
    void showNotes(const std::string& markdown) {
        const auto version = AppVersion::parse("1.5").value();
        model->whatsNew.set(std::make_shared<WhatsNewModel>(
            version, std::vector<ReleaseNotes>{ReleaseNotes::parse(version, markdown)}, AppVersion::parse("1.4"), true,
            [](const AppVersion&) {}));
    }
    // The texts and key caps of each row, in order ("Archive from the list [E]").
    std::vector<std::string> rowTexts() const {
        std::vector<std::string> texts;
        for (const auto& row : tray->rows()) {
            std::string text;
            for (Gtk::Widget* child = row->get_first_child(); child; child = child->get_next_sibling()) {
                if (auto* label = dynamic_cast<Gtk::Label*>(child)) text += label->get_text();
                if (auto* key = dynamic_cast<KeyHint*>(child)) text += " [" + key->key() + "]";
            }
            texts.push_back(text);
        }
        return texts;
    }

    GtkStarted started;
    ManualMainExecutor main;
    std::shared_ptr<InboxModel> model = InboxModel::make({
        .source = std::make_shared<ScriptedInboxSource>(),
        .calendar = *Calendar::gregorian("UTC"),
        .locale = *Locale::named("en_US"),
        .mainExecutor = main.executor(),
    });
    std::shared_ptr<ScriptedUrlOpener> browser = std::make_shared<ScriptedUrlOpener>();
    std::unique_ptr<WhatsNewTray> tray;
};

TEST_F(WhatsNewTrayTest, ShowsTheTitleAndAtMostFiveRowsWithTheirKeys) {
    showNotes("- Archive from the list `E`\n- Plain line\n- three\n- four\n- five\n- six\n");
    tray = std::make_unique<WhatsNewTray>(model, browser, Url::parse("https://velmo.example/journal/"));
    EXPECT_EQ(tray->title().get_text(), "What\u2019s new in 1.5");
    EXPECT_EQ(tray->label(), "What\u2019s new in 1.5");
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"Archive from the list [E]", "Plain line", "three", "four", "five"}));
    ASSERT_NE(tray->allChanges(), nullptr);
    EXPECT_EQ(tray->allChanges()->title().title(), "All changes");
    g_signal_emit_by_name(tray->allChanges()->button().button().gobj(), "clicked");
    ASSERT_EQ(browser->opened().size(), 1U);
    EXPECT_EQ(browser->opened().front().text(), "https://velmo.example/journal/");
}

TEST_F(WhatsNewTrayTest, WithoutAModelOrAJournalItShowsLess) {
    tray = std::make_unique<WhatsNewTray>(model, browser, std::nullopt);
    EXPECT_EQ(tray->title().get_text(), "");
    EXPECT_EQ(tray->label(), "What\u2019s new");
    EXPECT_TRUE(tray->rows().empty());
    EXPECT_EQ(tray->allChanges(), nullptr);
    // The model arriving later fills the tray.
    showNotes("- one\n");
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"one"}));
    EXPECT_EQ(tray->title().get_text(), "What\u2019s new in 1.5");
}

}  // namespace
}  // namespace velmo
