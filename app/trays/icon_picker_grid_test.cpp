/*
 * Runs the icon grid and the colour swatches against a real inbox model with a scripted source.
 * Most cases set the search text, highlight or tray on the model and read the widgets straight
 * afterwards; one moves and clicks the real pointer to cover the way from input to model. The
 * swatch cases reuse the grid's fixture for its model, window and announcer, but show the swatch
 * row by itself and press it by signal.
 */
#include "app/trays/icon_picker_grid.hpp"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/gtk/widget_bounds_fixture.hpp"
#include "app/design/styled_button.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "app/trays/space_swatch_row.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/window/announcer.hpp"

namespace velmo {
namespace {

// An icon grid shown in a window for the model's space-icon tray of space "s1" (tinted plum),
// its announcements going to a recording announcer.
class IconPickerGridTest : public testing::Test {
protected:
    // The space is put in the sidebar before its tray opens, because the tray starts its highlight
    // on the space's present icon. Here that is the inbox icon, the first cell.
    void SetUp() override {
        model = InboxModel::make({
            .source = std::make_shared<ScriptedInboxSource>(),
            .calendar = *Calendar::gregorian("UTC"),
            .locale = *Locale::named("en_US"),
            .mainExecutor = main.executor(),
        });
        model->announce = Announcer::routine(announcer);
        SidebarSnapshot sidebar;
        sidebar.spaces = {{"s1", "Work", Icon::inbox, SpaceTint::plum, 0}};
        model->sidebar.set(std::move(sidebar));
        model->trays.openTray(InboxTray{InboxTray::SpaceIcon{"s1"}});
    }
    // The grid is owned by the test, so it leaves the window before either is destroyed. The model
    // follows the grid, which shares it, and the executor then runs whatever work is still queued.
    void TearDown() override {
        window.unset_child();
        window.destroy();
        grid.reset();
        model.reset();
        main.runUntilNoWork();
    }
    // A fatal assertion in here returns from this helper alone, so tests wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    void present() {
        grid = std::make_unique<IconPickerGrid>(model);
        window.set_decorated(false);
        window.set_default_size(400, 400);
        window.set_child(*grid);
        ASSERT_TRUE(presentForInput(window, *grid));
    }
    std::vector<Icon> shownIcons() const {
        std::vector<Icon> icons;
        for (const auto& cell : grid->cells()) icons.push_back(cell->icon());
        return icons;
    }
    std::vector<bool> highlights() const {
        std::vector<bool> lit;
        for (const auto& cell : grid->cells()) lit.push_back(cell->isHighlighted());
        return lit;
    }
    // Where a cell stands in the grid: its column and row.
    std::pair<int, int> placeOf(IconPickerCell& cell) {
        // The query fills in the span too; it is asked for because the call needs the arguments,
        // and then dropped.
        int column = 0;
        int row = 0;
        int width = 0;
        int height = 0;
        grid->grid().query_child(cell, column, row, width, height);
        return {column, row};
    }

    // Declared first so that GTK is running before the window member below is constructed, and is
    // released after it.
    GtkStarted started;
    ManualMainExecutor main;
    std::shared_ptr<RecordingAnnouncer> announcer = std::make_shared<RecordingAnnouncer>();
    std::shared_ptr<InboxModel> model;
    Gtk::Window window;
    std::unique_ptr<IconPickerGrid> grid;
};

TEST_F(IconPickerGridTest, AnEmptySearchShowsEveryIconSixToARowIn36PointCells) {
    ASSERT_NO_FATAL_FAILURE(present());
    // Twenty-five icons make four full rows of six and one left over, which is why index 24 is
    // expected at the start of the fifth row.
    ASSERT_EQ(grid->cells().size(), 25u);
    EXPECT_EQ(shownIcons(), std::vector<Icon>(spaceChoices().begin(), spaceChoices().end()));
    // Five rows, the last holding one icon.
    EXPECT_EQ(placeOf(*grid->cells()[5]), std::make_pair(5, 0));
    EXPECT_EQ(placeOf(*grid->cells()[6]), std::make_pair(0, 1));
    EXPECT_EQ(placeOf(*grid->cells()[24]), std::make_pair(0, 4));
    // Attaching gives a cell its column and row at once, but its size and position exist only
    // after a layout pass.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return grid->cells()[7]->get_width() > 0; }));
    EXPECT_EQ(placedIn(*grid->cells()[0], grid->grid()), (Gdk::Rectangle{0, 0, 36, 36}));
    // Index 7 is the second cell of the second row, so it starts one cell and one gap in from each
    // edge: 36 + 4 = 40.
    EXPECT_EQ(placedIn(*grid->cells()[7], grid->grid()), (Gdk::Rectangle{40, 40, 36, 36}));
    // Tooltip and spoken name use spaces for hyphens.
    IconPickerCell& mailRead = *grid->cells()[4];
    // Ties index 4 to the icon, so that a reordered list fails here and not in the wording below.
    ASSERT_EQ(mailRead.icon(), Icon::mailRead);
    EXPECT_EQ(std::string(mailRead.button().button().get_tooltip_text()), "mail read");
    EXPECT_FALSE(mailRead.button().button().get_focusable());
    // The tray opened on the space's own icon.
    EXPECT_TRUE(grid->cells()[0]->isHighlighted());
    EXPECT_EQ(std::string(grid->footerText().get_text()), "Use inbox");
}

TEST_F(IconPickerGridTest, TheSearchIsTrimmedAndCaselessAndComparesNamesWithSpaces) {
    ASSERT_NO_FATAL_FAILURE(present());
    // No main loop runs between setting the text and reading the cells: the grid refreshes inside
    // the set call.
    model->trays.iconSearch.set("mail");
    const std::vector<Icon> mail = shownIcons();
    EXPECT_EQ(mail.size(), 11u);
    model->trays.iconSearch.set("  MAIL ");
    EXPECT_EQ(shownIcons(), mail);

    // A hyphen matches nothing: the note shows, the colours stay, the grid and footer go.
    model->trays.iconSearch.set("mail-read");
    EXPECT_TRUE(grid->cells().empty());
    EXPECT_TRUE(grid->emptyText().get_visible());
    EXPECT_EQ(std::string(grid->emptyText().get_text()), "No icon with that name.");
    EXPECT_TRUE(grid->swatches().get_visible());
    EXPECT_FALSE(grid->grid().get_visible());
    EXPECT_FALSE(grid->footer().get_visible());

    // Coming back from no match rebuilds the cell and brings the footer back, so the hidden state
    // does not stick.
    model->trays.iconSearch.set("mail read");
    EXPECT_EQ(shownIcons(), std::vector<Icon>{Icon::mailRead});
    EXPECT_FALSE(grid->emptyText().get_visible());
    EXPECT_TRUE(grid->footer().get_visible());
}

TEST_F(IconPickerGridTest, AHighlightPastTheIconsLightsNoCellAndTheFooterSaysChoose) {
    ASSERT_NO_FATAL_FAILURE(present());
    // The search leaves two icons, so index 5 points past the end while index 1 is the last valid
    // one. The highlight is set directly on the model, which does not pull it into range.
    model->trays.iconSearch.set("send");
    model->trays.trayHighlight.set(5);
    EXPECT_EQ(highlights(), (std::vector<bool>{false, false}));
    EXPECT_EQ(std::string(grid->footerText().get_text()), "Choose");
    model->trays.trayHighlight.set(1);
    EXPECT_EQ(highlights(), (std::vector<bool>{false, true}));
    EXPECT_EQ(std::string(grid->footerText().get_text()), "Use send alt");
}

TEST_F(IconPickerGridTest, HoveringAnIconMovesTheHighlightAndAClickGivesTheSpaceThatIcon) {
    ASSERT_NO_FATAL_FAILURE(present());
    IconPickerCell& mailRead = *grid->cells()[4];
    // The pointer is aimed at the cell's centre, which needs an allocated size.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return mailRead.get_width() > 0; }));
    ASSERT_TRUE(pointAtCentre(mailRead));
    // The hover arrives as a real event through the main loop, so the result is awaited. By the
    // time the model has the new index the grid has refreshed too, and the next lines can read it
    // directly.
    EXPECT_TRUE(iterateMainLoopUntil([&] { return model->trays.trayHighlight.get() == 4; }));
    EXPECT_TRUE(mailRead.isHighlighted());
    EXPECT_FALSE(grid->cells()[0]->isHighlighted());
    EXPECT_EQ(std::string(grid->footerText().get_text()), "Use mail read");

    // The click lands where the pointer already rests, on the "mail read" cell. Choosing closes
    // the tray, and that is the sign that the choice went through.
    ASSERT_TRUE(xdotool("click 1"));
    EXPECT_TRUE(iterateMainLoopUntil([&] { return !model->trays.tray.get().has_value(); }));
    EXPECT_EQ(model->sidebar->spaces[0].icon, Icon::mailRead);
    // The pointer keeps its place after the window is gone, so it is moved away to the corner of
    // the screen.
    xdotool("mousemove 0 0");
}

// The swatches under the grid: which one is ringed and what a press does, tray by tray.
class SpaceSwatchRowTest : public IconPickerGridTest {
protected:
    // The window is never presented: the row's state and its signals can be used without a layout.
    void presentRow() {
        row = std::make_unique<SpaceSwatchRow>(model);
        window.set_decorated(false);
        window.set_child(*row);
    }
    // The row has to leave the window before it is destroyed, and both must happen before the base
    // class destroys the window and drops the model.
    void TearDown() override {
        window.unset_child();
        row.reset();
        IconPickerGridTest::TearDown();
    }
    // Finds the swatch by its tint and not by position, so the presses do not depend on the order
    // of the row.
    void press(SpaceTint tint) {
        for (const auto& swatch : row->swatches()) {
            if (swatch->tint() == tint) g_signal_emit_by_name(swatch->button().button().gobj(), "clicked");
        }
    }
    std::unique_ptr<SpaceSwatchRow> row;
};

TEST_F(SpaceSwatchRowTest, NineSwatchesInTheTintsOrderWithTheirNames) {
    presentRow();
    ASSERT_EQ(row->swatches().size(), 9u);
    std::vector<std::string> names;
    for (const auto& swatch : row->swatches()) names.emplace_back(swatch->button().button().get_tooltip_text());
    EXPECT_EQ(names, (std::vector<std::string>{"None", "Rose", "Mocha", "Ochre", "Olive", "Sage", "Slate", "Plum",
                                               "Graphite"}));
    // Plum is the colour the fixture gave the space, read through the icon tray that is still
    // open.
    EXPECT_EQ(row->chosen(), SpaceTint::plum);
}

TEST_F(SpaceSwatchRowTest, OutsideAnIconTrayNoneIsRingedAndAPressChangesNothing) {
    const struct {
        const char* name;
        std::optional<InboxTray> tray;
    } cases[] = {
        {"no tray", std::nullopt},
        {"the sender tray", InboxTray{InboxTray::From{}}},
    };
    // The row is built once, while the icon tray is still open, so the cases also show that it
    // follows later tray changes.
    presentRow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.tray) {
            model->trays.openTray(*c.tray);
        } else {
            model->trays.closeTray();
        }
        // The space itself stays plum throughout; it is the tray that decides whether its colour
        // is shown. The ring is checked before and after the press, so a press cannot light a
        // swatch that colours nothing.
        EXPECT_EQ(row->chosen(), SpaceTint::none);
        press(SpaceTint::sage);
        EXPECT_EQ(model->sidebar->spaces[0].tint, SpaceTint::plum);
        EXPECT_EQ(row->chosen(), SpaceTint::none);
    }
    EXPECT_TRUE(announcer->announced.empty());

    // The icon tray of a space the sidebar lacks has no colour to show, and colours nothing.
    model->trays.openTray(InboxTray{InboxTray::SpaceIcon{"gone"}});
    EXPECT_EQ(row->chosen(), SpaceTint::none);
    press(SpaceTint::sage);
    EXPECT_EQ(model->sidebar->spaces[0].tint, SpaceTint::plum);
}

TEST_F(SpaceSwatchRowTest, InTheIconTrayAPressColoursTheSpaceAndIsAnnounced) {
    presentRow();
    press(SpaceTint::sage);
    EXPECT_EQ(model->sidebar->spaces[0].tint, SpaceTint::sage);
    EXPECT_EQ(row->chosen(), SpaceTint::sage);
    // "None" is a choice like the others: it clears the tint and is announced, unlike a press
    // outside an icon tray, which is silent.
    press(SpaceTint::none);
    EXPECT_EQ(row->chosen(), SpaceTint::none);
    EXPECT_EQ(announcer->announced, (std::vector<std::string>{"Icon in Sage", "Icon without a colour"}));
    // The tray stays open for another choice.
    EXPECT_EQ(model->trays.tray.get(), InboxTray{InboxTray::SpaceIcon{"s1"}});
}

TEST_F(SpaceSwatchRowTest, InTheSpaceEditorThePressMovesTheRingSilently) {
    model->trays.openTray(InboxTray{InboxTray::SpaceEditor{}});
    // The editor's state is set before the row is built. A fresh one has no tint, so the ring
    // starts on "None" even though the space in the sidebar is plum.
    model->triageModel.spaceEditor.set(SpaceEditorState{});
    presentRow();
    EXPECT_EQ(row->chosen(), SpaceTint::none);
    press(SpaceTint::plum);
    EXPECT_EQ(row->chosen(), SpaceTint::plum);
    // The press is kept in the editor's state, and the ring follows from there.
    EXPECT_EQ(model->triageModel.spaceEditor.get()->tint, SpaceTint::plum);
    EXPECT_TRUE(announcer->announced.empty());
}

}  // namespace
}  // namespace velmo
