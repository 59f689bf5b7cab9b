#include "app/reading/attachment_chips.hpp"

#include <gdk/gdk.h>

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/design/styled_button.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/reading/attachment_drag_item.hpp"
#include "app/reading/attachment_preview_window.hpp"
#include "app/reading/attachment_sniffing.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/task.hpp"
#include "platform/files/temporary_directory.hpp"
#include "ui/reading/attachment_actions.hpp"
#include "ui/reading/attachment_transfers.hpp"
#include "ui/reading/thread_pane_model.hpp"
#include "ui/sources/empty_inbox_source_fixture.hpp"

namespace velmo {
namespace {

const Calendar kChipsCalendar = *Calendar::gregorian("UTC", "en_US");
const Locale kChipsLocale = *Locale::named("en_US");

const std::string kChipsElf = std::string("\x7f" "ELF\x02\x01\x01", 7) + std::string(57, '\0');
const std::string kChipsPNG = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(32, '\0');

TEST(AttachmentSniffing, ProgramsScriptsAndLaunchersAreRiskyWhateverTheirName) {
    const struct {
        const char* name;
        std::string filename;
        std::string bytes;
        bool risky;
    } cases[] = {
        {"an ELF program named like a report", "report", kChipsElf, true},
        {"a script named like a report", "report", "#!/bin/sh\nrm -rf ~\n", true},
        {"a desktop launcher", "holiday photos", "[Desktop Entry]\nType=Application\nExec=sh -c true\n", true},
        {"plain text", "report", "Quarterly figures attached.\n", false},
        {"a picture", "photo", kChipsPNG, false},
        {"a PDF declared as text", "report", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AttachmentSniffing::isRiskyContent(c.bytes, c.filename), c.risky);
    }
}

TEST(AttachmentPreviewWindow, ShowsPicturesAsImagesAndWebPagesAndDrawingsAsText) {
    using Shows = AttachmentPreviewWindow::Shows;
    const struct {
        const char* name;
        std::string filename;
        std::string bytes;
        Shows shows;
    } cases[] = {
        {"png", "plan.png", kChipsPNG, Shows::image},
        {"web page", "page.html", "<html><script>fetch('http://127.0.0.1:9/')</script></html>", Shows::text},
        {"svg drawing", "logo.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><script/></svg>", Shows::text},
        {"plain text", "notes.txt", "hello\n", Shows::text},
        {"pdf", "lease.pdf", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n", Shows::summary},
        {"a program", "tool", kChipsElf, Shows::summary},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(attachmentPreviewKind(c.bytes, c.filename), c.shows);
    }
}

class AttachmentChipsTest : public testing::Test {
protected:
    void SetUp() override {
        ThreadSummary summary;
        summary.id = {"a", "t-1"};
        pane->open(summary);
        main.runUntilIdle();
        window.set_default_size(900, 400);
    }
    void TearDown() override {
        window.unset_child();
        row.reset();
        window.destroy();
        pane->open(std::nullopt);
        main.runUntilNoWork();
    }

    AttachmentSummary file(const std::string& id, const std::string& name, std::optional<std::string> mime,
                           std::optional<std::int64_t> size) {
        return {"m1", id, name, std::move(mime), size};
    }
    void show(std::vector<AttachmentSummary> files) {
        row = std::make_unique<AttachmentRow>(std::move(files), pane, pane->wording(), "m1");
        row->set_valign(Gtk::Align::START);
        window.set_child(*row);
        window.present();
        ASSERT_TRUE(iterateMainLoopUntil([&] { return row->get_width() > 0; }));
    }

    GtkStarted gtk;
    ManualMainExecutor main;
    std::shared_ptr<ThreadPaneModel> pane =
        ThreadPaneModel::make(std::make_shared<EmptyInboxSource>(), nullptr, kChipsCalendar, kChipsLocale,
                              [] { return WallTime(); }, main.executor());
    TemporaryDirectory folder;
    Gtk::Window window;
    std::unique_ptr<AttachmentRow> row;
};

TEST_F(AttachmentChipsTest, ALongNameIsCutInTheMiddleWhileTheSizeStaysWhole) {
    const std::string longName(120, 'x');
    show({file("a1", longName + ".pdf", "application/pdf", 2'000'000), file("a2", "notes.txt", "text/plain", {})});
    ASSERT_TRUE(iterateMainLoopUntil([&] { return row->chips()[0]->get_width() > 0; }));
    auto& chip = *row->chips()[0];
    EXPECT_LE(chip.get_width(), 280);
    EXPECT_EQ(chip.nameLabel().get_ellipsize(), Pango::EllipsizeMode::MIDDLE);
    int minimum = 0;
    int natural = 0;
    int ignored = 0;
    chip.detailLabel().measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
    EXPECT_EQ(chip.detailLabel().get_width(), natural);
    EXPECT_EQ(chip.detailLabel().get_text(), "2 MB");
    // An unknown size shows no detail.
    EXPECT_FALSE(row->chips()[1]->detailLabel().get_visible());
    // Without a saving handler the button is there but disabled.
    EXPECT_EQ(row->downloadLook().title, "Download all");
    EXPECT_FALSE(row->downloadButton().get_sensitive());
}

TEST_F(AttachmentChipsTest, TheButtonFollowsTheSaveOfItsMessage) {
    pane->saveFiles = [](std::vector<AttachmentSummary>, std::optional<std::string>) {};
    show({file("a1", "report.pdf", "application/pdf", 1000)});
    EXPECT_EQ(row->downloadLook().title, "Download");
    EXPECT_TRUE(row->downloadButton().get_sensitive());
    pane->transfers->markSaving("m1", true, false);
    EXPECT_EQ(row->downloadLook().title, "Saving\u2026");
    EXPECT_FALSE(row->downloadButton().get_sensitive());
    pane->transfers->markSaving("m1", false, true);
    EXPECT_EQ(row->downloadLook().title, "Saved");
    EXPECT_TRUE(row->downloadButton().get_sensitive());
}

TEST_F(AttachmentChipsTest, RiskyFilesOfferNoOpenAndSayTheyOpenFromTheFileManager) {
    show({file("a1", "run.sh", "application/x-sh", 40), file("a2", "page.html", "text/html", 90),
          file("a3", "letter.pdf", "application/pdf", 900)});
    for (std::size_t k = 0; k < 3; ++k) {
        auto& chip = *row->chips()[k];
        SCOPED_TRACE(chip.file().filename);
        const bool risky = k < 2;
        EXPECT_EQ(chip.menuItems().front(), (std::pair<std::string, bool>{"Open", !risky}));
        EXPECT_EQ(chip.look().hintNote, risky ? "Opens from the file manager only" : "Double-click opens");
    }
}

TEST_F(AttachmentChipsTest, ADownloadedProgramDeclaredAsTextIsNeverLaunched) {
    const auto report = file("a1", "report", "text/plain", static_cast<std::int64_t>(kChipsElf.size()));
    std::ofstream(folder.file("report"), std::ios::binary) << kChipsElf;
    std::vector<std::filesystem::path> launched;
    AttachmentActions::Pane fake;
    fake.transfers = pane->transfers;
    fake.main = main.executor();
    fake.files = [report] { return std::vector<AttachmentSummary>{report}; };
    fake.fetch = [this](AttachmentSummary) -> asio::awaitable<std::optional<std::filesystem::path>> {
        co_return folder.file("report");
    };
    AttachmentDesktop desktop;
    desktop.open = [&](const std::filesystem::path& opened) { launched.push_back(opened); };
    desktop.isRiskyContent = AttachmentSniffing::isRiskyFile;
    const AttachmentActions actions(std::move(fake), std::move(desktop));
    EXPECT_FALSE(actions.isRisky(report));
    actions.open(report);
    main.runUntilIdle();
    EXPECT_TRUE(launched.empty());
    ASSERT_TRUE(pane->transfers->preview());
    EXPECT_EQ(pane->transfers->preview()->fileID, report.id());
}

TEST_F(AttachmentChipsTest, OnlyTheRowHoldingThePreviewedFileShowsItAndClosingClearsIt) {
    const auto page = file("a1", "page.html", "text/html", 60);
    const std::string html = "<html><img src=\"http://127.0.0.1:9/pixel.png\"><script>alert(1)</script></html>";
    std::ofstream(folder.file("page.html")) << html;
    show({page});
    AttachmentRow other({AttachmentSummary{"m2", "b1", "other.pdf", "application/pdf", 10}}, pane, pane->wording(),
                        "m2");
    pane->transfers->setPreview(AttachmentPreview{page.id(), folder.file("page.html")});
    ASSERT_NE(row->previewWindow(), nullptr);
    EXPECT_EQ(other.previewWindow(), nullptr);
    EXPECT_EQ(row->previewWindow()->shows(), AttachmentPreviewWindow::Shows::text);
    EXPECT_EQ(row->previewWindow()->shownText(), html);

    row->previewWindow()->close();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !pane->transfers->preview(); }));
    EXPECT_EQ(row->previewWindow(), nullptr);
}

TEST_F(AttachmentChipsTest, AJustStartedDownloadShowsAShortArcAndItsPercent) {
    const auto report = file("a1", "report.pdf", "application/pdf", 1000);
    show({report});
    pane->transfers->setState(AttachmentChipState::downloading(0), report);
    const auto& look = row->chips()[0]->look();
    EXPECT_FALSE(look.icon);
    EXPECT_EQ(look.ringTrim, 0.02);
    EXPECT_EQ(row->chips()[0]->detailLabel().get_text(), "0%");
}

// Hands out one fixed file for every attachment.
class ChipsFileSource final : public EmptyInboxSource {
public:
    explicit ChipsFileSource(std::filesystem::path file) : file_(std::move(file)) {}
    asio::awaitable<std::filesystem::path> attachmentFile(AttachmentSummary, ThreadID, ProgressFunction) override {
        co_return file_;
    }

private:
    std::filesystem::path file_;
};

TEST_F(AttachmentChipsTest, AChipTurnsRiskyOnceItsFetchedBytesAreAProgram) {
    std::ofstream(folder.file("report"), std::ios::binary) << kChipsElf;
    pane = ThreadPaneModel::make(std::make_shared<ChipsFileSource>(folder.file("report")), nullptr, kChipsCalendar,
                                 kChipsLocale, [] { return WallTime(); }, main.executor());
    SetUp();
    const auto report = file("a1", "report", "text/plain", static_cast<std::int64_t>(kChipsElf.size()));
    show({report});
    auto& chip = *row->chips()[0];
    EXPECT_EQ(chip.look().hintNote, "Double-click opens");
    EXPECT_TRUE(chip.menuItems().front().second);
    auto fetch = [held = pane, report]() -> asio::awaitable<void> { co_await held->download(report); };
    Task::spawn(main.executor(), std::move(fetch));
    main.runUntilIdle();
    EXPECT_EQ(pane->transfers->state(report), AttachmentChipState::downloaded());
    EXPECT_EQ(chip.look().hintNote, "Opens from the file manager only");
    EXPECT_FALSE(chip.menuItems().front().second);
}

// What a receiver gets when it asks a drag for its file list: the text, or none when it failed.
std::optional<std::string> dragReceive(const Glib::RefPtr<Gdk::ContentProvider>& content, ManualMainExecutor& main) {
    struct Received {
        bool done = false;
        std::optional<std::string> text;
    } received;
    GOutputStream* stream = g_memory_output_stream_new_resizable();
    gdk_content_provider_write_mime_type_async(
        content->gobj(), "text/uri-list", stream, G_PRIORITY_DEFAULT, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* into = static_cast<Received*>(data);
            GError* error = nullptr;
            if (gdk_content_provider_write_mime_type_finish(GDK_CONTENT_PROVIDER(source), result, &error)) {
                into->text = std::string();
            } else {
                g_error_free(error);
            }
            into->done = true;
        },
        &received);
    const bool ended = iterateMainLoopUntil([&] {
        main.runUntilIdle();
        return received.done;
    });
    if (ended && received.text) {
        auto* memory = G_MEMORY_OUTPUT_STREAM(stream);
        received.text = std::string(static_cast<const char*>(g_memory_output_stream_get_data(memory)),
                                    g_memory_output_stream_get_data_size(memory));
    }
    g_object_unref(stream);
    return ended ? received.text : std::nullopt;
}

TEST_F(AttachmentChipsTest, ADragFetchesTheFileOnlyWhenAskedAndHandsOverAPrivateCopy) {
    std::ofstream(folder.file("local.pdf"), std::ios::binary) << "%PDF-1.4 lease";
    int fetches = 0;
    AttachmentDragItem item;
    item.filename = "Lease, signed.pdf";
    item.fetch = [&]() -> asio::awaitable<std::optional<std::filesystem::path>> {
        ++fetches;
        co_return folder.file("local.pdf");
    };
    const auto content = attachmentDragContent(item, main.executor(), main.executor());
    EXPECT_EQ(fetches, 0);
    const auto list = dragReceive(content, main);
    ASSERT_TRUE(list);
    EXPECT_EQ(fetches, 1);
    ASSERT_TRUE(list->starts_with("file:///") && list->ends_with("\r\n")) << *list;
    GFile* handed = g_file_new_for_uri(list->substr(0, list->size() - 2).c_str());
    char* path = g_file_get_path(handed);
    const std::filesystem::path copy(path);
    g_free(path);
    g_object_unref(handed);
    EXPECT_EQ(copy.filename(), "Lease, signed.pdf");
    EXPECT_NE(copy.parent_path(), folder.path());
    std::ifstream in(copy, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "%PDF-1.4 lease");

    item.fetch = []() -> asio::awaitable<std::optional<std::filesystem::path>> { co_return std::nullopt; };
    EXPECT_FALSE(dragReceive(attachmentDragContent(item, main.executor(), main.executor()), main));
}

}  // namespace
}  // namespace velmo
