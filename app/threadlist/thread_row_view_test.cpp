#include "app/threadlist/thread_row_view.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtkmm/window.h>

#include "app/design/accessibility_fixture.hpp"
#include "app/gtk/golden_fixture.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/threadlist/label_row_view.hpp"
#include "app/threadlist/pinned_row_fonts_fixture.hpp"
#include "app/threadlist/row_swipe_frame.hpp"
#include "platform/calendar/calendar.hpp"
#include "tools/source-tree/source_tree.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

const Calendar kRowViewYork = *Calendar::gregorian("America/New_York", "en_US");
const ThreadRowPresentation::Date kRowViewNow = *kRowViewYork.dateFrom({2024, 3, 19, 10, 0, 0});
constexpr double kRowViewWidth = 420;
constexpr Appearance kRowViewLight{false, false};
constexpr Appearance kRowViewDark{true, false};

ThreadRowPresentation rowViewPresentation() {
    ThreadSummary thread;
    thread.id = {"a1", "t1"};
    thread.subject = "Spring budget";
    thread.snippet = "Your budget notes, as promised";
    thread.participants = {{"Ann Lee", "ann@x.org"}};
    thread.lastDate = kRowViewNow - 3h;
    thread.messageCount = 3;
    const RowTimeFormatter time(kRowViewNow, kRowViewYork, *Locale::named("en_US"));
    ThreadRowPresentation presentation(thread, {}, time, std::nullopt, {}, {});
    presentation.sender = "Ann Lee";
    presentation.includesMe = true;
    presentation.messageCount = 3;
    presentation.subject = thread.subject;
    presentation.snippet = thread.snippet;
    presentation.trailing = ThreadRowPresentation::Trailing::time("7:00 AM");
    presentation.isUnread = true;
    presentation.hasAttachment = true;
    presentation.spaceChips = {"Work", "Trips"};
    presentation.senderMatches = {{0, 3}};
    presentation.subjectMatches = {{7, 13}};
    presentation.snippetMatches = {{5, 11}};
    return presentation;
}

class ThreadRowCanvasTest : public ::testing::Test, protected GtkStarted {
protected:
    void SetUp() override {
        drawing = pinnedRowDrawing();
        if (!drawing) GTEST_SKIP() << "the DejaVu fonts are not installed";
    }

    std::unique_ptr<ThreadRowCanvas> canvas(Layout::RowDensity density = Layout::RowDensity::twoLine,
                                            double scale = 1) {
        ThreadRowCanvas::Environment environment;
        environment.drawing = drawing;
        environment.now = [] { return kRowViewNow; };
        environment.drawn = [this] { ++drawn; };
        auto made = std::make_unique<ThreadRowCanvas>(std::move(environment));
        made->setDensity(density);
        made->setScale(scale);
        made->setSize({kRowViewWidth, Layout::rowHeightFor(density)});
        return made;
    }

    RowDrawing* drawing = nullptr;
    int drawn = 0;
};

bool isClear(cairo_surface_t* surface) {
    for (int y = 0; y < cairo_image_surface_get_height(surface); ++y) {
        for (int x = 0; x < cairo_image_surface_get_width(surface); ++x) {
            if (pixelAt(surface, x, y) != 0) return false;
        }
    }
    return true;
}

bool samePixels(cairo_surface_t* a, cairo_surface_t* b) {
    const int width = cairo_image_surface_get_width(a);
    const int height = cairo_image_surface_get_height(a);
    if (width != cairo_image_surface_get_width(b) || height != cairo_image_surface_get_height(b)) return false;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (pixelAt(a, x, y) != pixelAt(b, x, y)) return false;
        }
    }
    return true;
}

// Columns of a band of rows where anything was drawn with at least this alpha.
std::vector<int> inkColumns(cairo_surface_t* surface, int top, int bottom, int minimumAlpha = 64) {
    std::vector<int> columns;
    for (int x = 0; x < cairo_image_surface_get_width(surface); ++x) {
        for (int y = top; y < bottom; ++y) {
            if (static_cast<int>(pixelAt(surface, x, y) >> 24) >= minimumAlpha) {
                columns.push_back(x);
                break;
            }
        }
    }
    return columns;
}

// The colour, unpremultiplied, of the most opaque pixel in a band of columns.
Gdk::RGBA mostOpaqueColor(cairo_surface_t* surface, int left, int right) {
    std::uint32_t best = 0;
    for (int y = 0; y < cairo_image_surface_get_height(surface); ++y) {
        for (int x = std::max(left, 0); x < std::min(right, cairo_image_surface_get_width(surface)); ++x) {
            const std::uint32_t pixel = pixelAt(surface, x, y);
            if ((pixel >> 24) > (best >> 24)) best = pixel;
        }
    }
    const double alpha = static_cast<double>(best >> 24);
    if (alpha == 0) return Gdk::RGBA(0, 0, 0, 0);
    return Gdk::RGBA(((best >> 16) & 0xFF) / alpha, ((best >> 8) & 0xFF) / alpha, (best & 0xFF) / alpha, alpha / 255);
}

void expectSameColor(const Gdk::RGBA& seen, const Gdk::RGBA& wanted) {
    EXPECT_NEAR(seen.get_red(), wanted.get_red(), 0.03);
    EXPECT_NEAR(seen.get_green(), wanted.get_green(), 0.03);
    EXPECT_NEAR(seen.get_blue(), wanted.get_blue(), 0.03);
}

void expectGolden(cairo_surface_t* surface, const std::string& name) {
    expectGoldenIn("app/threadlist/goldens", surface, name);
}

TEST_F(ThreadRowCanvasTest, MatchesItsGoldensInBothDensities) {
    for (const auto density : {Layout::RowDensity::twoLine, Layout::RowDensity::compact}) {
        const std::string suffix = density == Layout::RowDensity::twoLine ? "-two-line" : "-compact";
        auto row = canvas(density);
        row->setPresentation(rowViewPresentation());
        row->setSelected(true);
        row->setAppearance(kRowViewLight);
        ASSERT_TRUE(row->render());
        expectGolden(row->surface(), "selected-light" + suffix);  // shadow and hairline; matches

        row->setAppearance(kRowViewDark);
        ASSERT_TRUE(row->render());
        expectGolden(row->surface(), "selected-dark" + suffix);  // no shadow

        auto hovered = rowViewPresentation();
        hovered.isUnread = false;
        hovered.loginCode = "482913";
        hovered.loginCodeExpiry = kRowViewNow + 5min;
        hovered.location = "Archive";
        row->setAppearance(kRowViewLight);
        row->setSelected(false);
        row->setHovered(true);
        row->setShowsFocusRing(true);
        row->setPresentation(hovered);
        ASSERT_TRUE(row->render());
        expectGolden(row->surface(), "hovered-focus-code" + suffix);

        auto muted = rowViewPresentation();
        muted.isMuted = true;
        muted.trailing = ThreadRowPresentation::Trailing::status("Tomorrow");
        row->setHovered(false);
        row->setShowsFocusRing(false);
        row->setPresentation(muted);
        ASSERT_TRUE(row->render());
        expectGolden(row->surface(), "muted-unread" + suffix);
    }
}

TEST_F(ThreadRowCanvasTest, DrawsNothingWithoutAPresentation) {
    auto row = canvas();
    row->setSelected(true);
    row->setHovered(true);
    row->setShowsFocusRing(true);
    ASSERT_TRUE(row->render());
    EXPECT_TRUE(isClear(row->surface()));
    EXPECT_EQ(cairo_image_surface_get_width(row->surface()), 420);
    EXPECT_FALSE(row->codeChipRect());
    EXPECT_EQ(drawn, 1);
}

TEST_F(ThreadRowCanvasTest, DrawsAMatchEndingAtTheTextsEndAndSkipsOnePastIt) {
    auto plain = rowViewPresentation();
    plain.senderMatches.clear();
    plain.subjectMatches.clear();
    plain.snippetMatches.clear();
    plain.subject = "Plans";
    plain.isUnread = false;  // the regular subject, so a bold match shows
    const auto pictureOf = [&](const ThreadRowPresentation& presentation) {
        auto row = canvas();
        row->setPresentation(presentation);
        EXPECT_TRUE(row->render());
        cairo_surface_t* surface = row->surface();
        cairo_surface_reference(surface);
        return std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>(surface, cairo_surface_destroy);
    };
    const auto none = pictureOf(plain);
    auto atEnd = plain;
    atEnd.subjectMatches = {{2, 5}};
    auto pastEnd = plain;
    pastEnd.subjectMatches = {{2, 6}};
    EXPECT_FALSE(samePixels(none.get(), pictureOf(atEnd).get()));
    EXPECT_TRUE(samePixels(none.get(), pictureOf(pastEnd).get()));
}

// The font weight of the text at a byte of a typeset line.
int weightAt(const RowLine& line, int byte) {
    PangoAttrIterator* iterator = pango_attr_list_get_iterator(pango_layout_get_attributes(line.layout.get()));
    int weight = -1;
    do {
        int start = 0;
        int end = 0;
        pango_attr_iterator_range(iterator, &start, &end);
        if (byte >= start && byte < end) {
            PangoFontDescription* description = pango_font_description_new();
            pango_attr_iterator_get_font(iterator, description, nullptr, nullptr);
            weight = pango_font_description_get_weight(description);
            pango_font_description_free(description);
            break;
        }
    } while (pango_attr_iterator_next(iterator) != FALSE);
    pango_attr_iterator_destroy(iterator);
    return weight;
}

TEST_F(ThreadRowCanvasTest, AnEllipsisTakesTheStyleOfWhatItCuts) {
    auto presentation = rowViewPresentation();
    presentation.senderMatches.clear();
    presentation.messageCount.reset();
    const ThreadRowRuns runs(presentation);
    const double nameWidth = drawing->measure(presentation.sender, RowFont::sender);
    const double wholeWidth = drawing->line(runs.sender, kRowViewLight).width;

    // The name fits but ", me" does not: the ellipsis is set like ", me" (regular).
    const RowLine suffixCut = drawing->fitWithSuffix(runs.sender, (nameWidth + wholeWidth) / 2, kRowViewLight);
    ASSERT_TRUE(suffixCut);
    const std::string suffixText = pango_layout_get_text(suffixCut.layout.get());
    ASSERT_GE(suffixText.size(), 3U);
    EXPECT_EQ(suffixText.substr(suffixText.size() - 3), "\u2026");
    EXPECT_LE(suffixCut.width, (nameWidth + wholeWidth) / 2);
    EXPECT_EQ(weightAt(suffixCut, static_cast<int>(suffixText.size()) - 3), PANGO_WEIGHT_NORMAL);

    // The name itself does not fit: the ellipsis is set like the name (medium).
    const RowLine nameCut = drawing->fitWithSuffix(runs.sender, nameWidth / 2, kRowViewLight);
    ASSERT_TRUE(nameCut);
    const std::string nameText = pango_layout_get_text(nameCut.layout.get());
    EXPECT_EQ(weightAt(nameCut, static_cast<int>(nameText.size()) - 3), PANGO_WEIGHT_MEDIUM);
    EXPECT_LE(nameCut.width, nameWidth / 2);

    // Not even an ellipsis fits.
    EXPECT_FALSE(drawing->fitWithSuffix(runs.sender, 1, kRowViewLight));
}

TEST_F(ThreadRowCanvasTest, AnAccountLabelCutToFitKeepsItsEnd) {
    const auto picture = [&](const std::string& label, double width) {
        const RowLine fitted = drawing->fitMiddle(RowRun(label, RowFont::meta, ColorToken::textTertiary), width,
                                                  kRowViewLight);
        EXPECT_LE(fitted.width, width) << label;
        std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 120, 24), cairo_surface_destroy);
        cairo_t* cr = cairo_create(surface.get());
        drawing->drawLine(cr, fitted, 0, 18);
        cairo_destroy(cr);
        cairo_surface_flush(surface.get());
        const auto* bytes = cairo_image_surface_get_data(surface.get());
        return std::vector<unsigned char>(bytes, bytes + cairo_image_surface_get_stride(surface.get()) * 24);
    };
    const double whole = drawing->measure("example.com", RowFont::meta);
    // Cut to two thirds, the two accounts still read apart; whole, a label is drawn as it is.
    EXPECT_NE(picture("example.com", whole * 2 / 3), picture("example.org", whole * 2 / 3));
    EXPECT_EQ(picture("example.com", whole + 1), picture("example.com", 119));
}

TEST_F(ThreadRowCanvasTest, ALoginCodeTakesTheChipsRoomAndOffersACopyOnlyWhileFresh) {
    auto presentation = rowViewPresentation();
    presentation.subject = std::string(60, 'W');
    presentation.snippet.clear();
    presentation.subjectMatches.clear();
    presentation.spaceChips.clear();
    presentation.hasAttachment = false;
    const auto withoutCode = presentation;
    presentation.loginCode = "482913";
    presentation.loginCodeExpiry = kRowViewNow + 5min;

    auto row = canvas();
    row->setPresentation(presentation);
    ASSERT_TRUE(row->render());
    EXPECT_FALSE(row->codeChipRect());  // not hovered: hidden, but its room is taken
    const CodeChipPlan plan = planLoginCode(presentation, 32, kRowViewWidth - 24, 0, false, false, kRowViewNow,
                                            drawing->measurer());
    ASSERT_TRUE(plan.rect);
    const int chipLeft = static_cast<int>(plan.rect->origin.x);
    // The second line's band: nothing drawn right of the subject's end, 8 before the chip.
    const auto hiddenInk = inkColumns(row->surface(), 30, 52);
    ASSERT_FALSE(hiddenInk.empty());
    EXPECT_LE(hiddenInk.back(), chipLeft - 8 + 1);

    auto plainRow = canvas();
    plainRow->setPresentation(withoutCode);
    ASSERT_TRUE(plainRow->render());
    EXPECT_GT(inkColumns(plainRow->surface(), 30, 52).back(), chipLeft);

    row->setHovered(true);
    ASSERT_TRUE(row->render());
    ASSERT_TRUE(row->codeChipRect());
    EXPECT_EQ(row->codeChipRect()->origin.x, plan.rect->origin.x);
    EXPECT_EQ(row->codeChipRect()->size, plan.rect->size);
    row->setCodeCopied(true);
    ASSERT_TRUE(row->render());
    EXPECT_FALSE(row->codeChipRect());  // "Copied" is no click target

    presentation.loginCodeExpiry = kRowViewNow - 1s;
    row->setCodeCopied(false);
    row->setPresentation(presentation);
    ASSERT_TRUE(row->render());
    EXPECT_FALSE(row->codeChipRect());
}

TEST_F(ThreadRowCanvasTest, DrawsAFailureWholeInTheDangerColour) {
    auto presentation = rowViewPresentation();
    presentation.trailing = ThreadRowPresentation::Trailing::failure("Couldn't send. Check the address and try again");
    auto row = canvas(Layout::RowDensity::compact);
    row->setPresentation(presentation);
    ASSERT_TRUE(row->render());
    const double width = std::ceil(drawing->measure(presentation.trailing.text, RowFont::metaDigits));
    const auto ink = inkColumns(row->surface(), 0, 36, 200);
    // The sender column gives way; the failure runs from the time's end leftward, whole.
    const ThreadRowGeometry geometry({kRowViewWidth, 36}, Layout::RowDensity::compact, width);
    EXPECT_LT(geometry.sender.width(), 72);
    EXPECT_EQ(geometry.sender.maxX, geometry.time.minX - 12);
    int left = static_cast<int>(kRowViewWidth);
    for (const int x : ink) {
        if (x >= geometry.time.minX - 2) left = std::min(left, x);
    }
    EXPECT_LE(left, kRowViewWidth - 24 - width + 2);
    EXPECT_LE(ink.back(), kRowViewWidth - 24);
    // The failure's ink is the danger colour.
    expectSameColor(mostOpaqueColor(row->surface(), static_cast<int>(geometry.time.minX), 420 - 24),
                    drawing->color(ColorToken::danger, kRowViewLight));
}

TEST_F(ThreadRowCanvasTest, DrawsAgainOnlyWhenSomethingDrawnChanged) {
    auto row = canvas();
    row->setSize({kRowViewWidth, 0});
    row->setPresentation(rowViewPresentation());
    EXPECT_FALSE(row->render());  // no height yet: it stays dirty
    EXPECT_TRUE(row->isDirty());
    row->setSize({kRowViewWidth, 56});
    EXPECT_TRUE(row->render());
    EXPECT_EQ(drawn, 1);

    row->setSize({kRowViewWidth, 56});
    row->setPresentation(rowViewPresentation());
    row->setSelected(false);
    EXPECT_FALSE(row->isDirty());
    EXPECT_FALSE(row->render());
    EXPECT_EQ(drawn, 1);

    for (const auto& change : std::vector<std::function<void()>>{
             [&] { row->setSelected(true); }, [&] { row->setHovered(true); },
             [&] { row->setShowsFocusRing(true); }, [&] { row->setCodeCopied(true); },
             [&] { row->setDensity(Layout::RowDensity::compact); }, [&] { row->setAppearance(kRowViewDark); },
             [&] { row->setSize({kRowViewWidth + 1, 56}); }}) {
        change();
        EXPECT_TRUE(row->render());
    }
    EXPECT_EQ(drawn, 8);
    // Marked dirty with nothing changed, a row without a login code has its picture already.
    row->markDirty();
    EXPECT_FALSE(row->render());
    EXPECT_EQ(drawn, 8);
}

// The pointer passing over a row turns it hovered and back: the row takes its picture from before
// again instead of drawing it, unless what it shows changed since or a login code follows the clock.
TEST_F(ThreadRowCanvasTest, ARowBackInItsEarlierStateTakesItsEarlierPicture) {
    auto row = canvas();
    row->setPresentation(rowViewPresentation());
    ASSERT_TRUE(row->render());
    cairo_surface_t* plain = row->surface();
    row->setHovered(true);
    ASSERT_TRUE(row->render());
    cairo_surface_t* hovered = row->surface();
    EXPECT_NE(hovered, plain);
    row->setHovered(false);
    EXPECT_TRUE(row->render());
    EXPECT_EQ(row->surface(), plain);
    row->setHovered(true);
    EXPECT_TRUE(row->render());
    EXPECT_EQ(row->surface(), hovered);
    EXPECT_EQ(drawn, 2);

    // A new appearance draws; going back to plain then draws too, as a row that kept nothing does.
    row->setAppearance(kRowViewDark);
    ASSERT_TRUE(row->render());
    row->setHovered(false);
    ASSERT_TRUE(row->render());
    EXPECT_EQ(drawn, 4);
    auto fresh = canvas();
    fresh->setPresentation(rowViewPresentation());
    fresh->setAppearance(kRowViewDark);
    ASSERT_TRUE(fresh->render());
    EXPECT_EQ(channelDifference(row->surface(), fresh->surface(), 0).worst, 0);

    // A row with a login code draws every time.
    auto coded = canvas();
    ThreadRowPresentation presentation = rowViewPresentation();
    presentation.loginCode = "482913";
    presentation.loginCodeExpiry = kRowViewNow + 5min;
    coded->setPresentation(presentation);
    const int before = drawn;
    for (const bool hover : {false, true, false}) {
        coded->setHovered(hover);
        coded->markDirty();
        ASSERT_TRUE(coded->render());
    }
    coded->setHovered(true);
    ASSERT_TRUE(coded->render());
    EXPECT_EQ(drawn, before + 4);

    // The table shows each row's whole state again, marking it dirty: the same holds.
    ThreadRowView view(ThreadRowCanvas::Environment{.drawing = drawing, .now = [] { return kRowViewNow; },
                                                   .drawn = [this] { ++drawn; }});
    view.canvas().setSize({kRowViewWidth, Layout::rowHeight});
    const int beforeView = drawn;
    ThreadRowState state{.presentation = rowViewPresentation()};
    view.showRow(state);
    ASSERT_TRUE(view.canvas().render());
    cairo_surface_t* shown = view.canvas().surface();
    state.isHovered = true;
    view.showRow(state);
    ASSERT_TRUE(view.canvas().render());
    state.isHovered = false;
    view.showRow(state);
    EXPECT_TRUE(view.canvas().render());
    EXPECT_EQ(view.canvas().surface(), shown);
    EXPECT_EQ(drawn, beforeView + 2);
}

// A move through the list leaves each row it passed in its earlier state: only the rows left last
// keep their picture from before, so memory does not grow with every row the selection passed.
TEST_F(ThreadRowCanvasTest, OnlyTheRowsLeftLastKeepTheirPictureFromBefore) {
    std::vector<std::unique_ptr<ThreadRowCanvas>> rows;
    for (int i = 0; i < 10; ++i) {
        auto row = canvas();
        row->setPresentation(rowViewPresentation());
        ASSERT_TRUE(row->render());
        row->setSelected(true);
        ASSERT_TRUE(row->render());
        row->setSelected(false);
        ASSERT_TRUE(row->render());
        rows.push_back(std::move(row));
    }
    const std::size_t keeping = ThreadRowCanvas::kRowsKeepingPictures;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->keepsPicture(), i >= rows.size() - keeping) << "row " << i;
    }
    // The row left last takes its picture back without drawing; the first one draws it again.
    const int before = drawn;
    rows.back()->setSelected(true);
    EXPECT_TRUE(rows.back()->render());
    EXPECT_EQ(drawn, before);
    rows.front()->setSelected(true);
    EXPECT_TRUE(rows.front()->render());
    EXPECT_EQ(drawn, before + 1);
    // A row gone leaves its place to another.
    rows.pop_back();
    std::size_t kept = 0;
    for (const auto& row : rows) kept += row->keepsPicture() ? 1 : 0;
    EXPECT_EQ(kept, keeping - 1);
}

TEST_F(ThreadRowCanvasTest, ANewScaleDrawsWithNewIconMasksAndKeepsTheOld) {
    auto row = canvas(Layout::RowDensity::twoLine, 1);
    row->setPresentation(rowViewPresentation());
    ASSERT_TRUE(row->render());
    EXPECT_TRUE(drawing->hasIconMask(Icon::attachment, false, 1));
    EXPECT_EQ(cairo_image_surface_get_width(drawing->iconMask(Icon::attachment, false, 1)), 16);
    row->setScale(2);
    ASSERT_TRUE(row->render());
    EXPECT_EQ(cairo_image_surface_get_width(row->surface()), 840);
    EXPECT_EQ(cairo_image_surface_get_height(row->surface()), 112);
    EXPECT_TRUE(drawing->hasIconMask(Icon::attachment, false, 2));
    EXPECT_EQ(cairo_image_surface_get_width(drawing->iconMask(Icon::attachment, false, 2)), 32);
    EXPECT_TRUE(drawing->hasIconMask(Icon::attachment, false, 1));
}

// Rows keep their typeset lines and the selected card's image in the drawing between draws; each
// draw, through a change of scale, appearance and state, still looks as it does on a drawing that
// kept nothing.
TEST_F(ThreadRowCanvasTest, KeptLinesAndCardsDrawAsADrawingThatKeptNothing) {
    struct Step {
        double scale;
        bool selected;
        bool hovered;
        Appearance appearance;
    };
    const Step steps[] = {{1, true, false, kRowViewLight},  {2, true, false, kRowViewLight},
                          {1, true, false, kRowViewLight},  {1, false, true, kRowViewLight},
                          {1, true, false, kRowViewDark},   {2, false, false, kRowViewDark},
                          {1, true, false, kRowViewLight}};
    auto kept = canvas();
    kept->setPresentation(rowViewPresentation());
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << "scale " << step.scale << (step.selected ? " selected" : "")
                                        << (step.hovered ? " hovered" : "") << (step.appearance.isDark ? " dark" : ""));
        RowDrawing freshDrawing(pinnedRowFontMap());
        ThreadRowCanvas::Environment environment;
        environment.drawing = &freshDrawing;
        environment.now = [] { return kRowViewNow; };
        environment.drawn = [] {};
        ThreadRowCanvas fresh(environment);
        for (ThreadRowCanvas* row : {kept.get(), &fresh}) {
            row->setSize({kRowViewWidth, Layout::rowHeight});
            row->setPresentation(rowViewPresentation());
            row->setScale(step.scale);
            row->setSelected(step.selected);
            row->setHovered(step.hovered);
            row->setAppearance(step.appearance);
            row->markDirty();
            ASSERT_TRUE(row->render());
        }
        // The kept card is composited once more than one drawn in place: a channel may round
        // one step apart.
        ASSERT_EQ(cairo_image_surface_get_width(kept->surface()), cairo_image_surface_get_width(fresh.surface()));
        EXPECT_LE(channelDifference(kept->surface(), fresh.surface(), 1).worst, 1);
    }
}

TEST_F(ThreadRowCanvasTest, FadesOutOnlyAHoveredUnselectedRowThatHasAPicture) {
    ThreadRowCanvas::Environment environment;
    environment.drawing = drawing;
    environment.drawn = [] {};
    ThreadRowView row(environment);
    row.setPresentation(rowViewPresentation());
    row.setHovered(true);
    row.fadeHoverOut();
    EXPECT_FALSE(row.isFadingOut());  // nothing drawn yet
    row.canvas().setSize({kRowViewWidth, 56});
    ASSERT_TRUE(row.canvas().render());
    row.setSelected(true);
    row.fadeHoverOut();
    EXPECT_FALSE(row.isFadingOut());
    row.setSelected(false);
    row.fadeHoverOut();
    EXPECT_TRUE(row.isFadingOut());
}

// The selection moving on after a key redraws the rows it leaves and reaches before the frame
// that shows them; new content waits for that frame, which knows the row's size.
TEST_F(ThreadRowCanvasTest, AShownRowDrawsAChangeOfStateAtOnceAndNewContentWithItsFrame) {
    ThreadRowCanvas::Environment environment;
    environment.drawing = drawing;
    environment.now = [] { return kRowViewNow; };
    environment.drawn = [this] { ++drawn; };
    Gtk::Window window;
    auto* row = Gtk::make_managed<ThreadRowView>(environment);
    window.set_child(*row);
    window.set_default_size(kRowViewWidth, 56);
    window.present();
    ThreadRowState state{.presentation = rowViewPresentation()};
    row->showRow(state);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return row->canvas().texture() != nullptr && !row->canvas().isDirty(); }));
    const int before = drawn;

    state.isSelectedRow = true;
    row->showRow(state);
    row->drawStateChangeNow();
    EXPECT_FALSE(row->canvas().isDirty());
    EXPECT_TRUE(row->canvas().isSelected());
    EXPECT_EQ(drawn, before + 1);

    state.presentation.subject = "Another subject";
    row->showRow(state);
    row->drawStateChangeNow();
    EXPECT_TRUE(row->canvas().isDirty());
    EXPECT_EQ(drawn, before + 1);
    window.unset_child();
    window.destroy();
}

// The list lets go of a row while its hover still fades out: the toolkit finalizes it with its tick
// still registered, which must not be removed from a widget that is gone.
TEST_F(ThreadRowCanvasTest, IsFinalizedWhileItsHoverFadesWithoutComplaint) {
    ToolkitComplaints complaints;
    {
        ThreadRowCanvas::Environment environment;
        environment.drawing = drawing;
        environment.drawn = [] {};
        Gtk::Window window;
        auto* row = Gtk::make_managed<ThreadRowView>(environment);
        window.set_child(*row);
        window.set_default_size(kRowViewWidth, 56);
        window.present();
        row->setPresentation(rowViewPresentation());
        row->setHovered(true);
        iterateMainLoopUntil([&] { return row->canvas().texture() != nullptr; });
        row->fadeHoverOut();
        ASSERT_TRUE(row->isFadingOut());
        window.unset_child();
        window.destroy();
    }
    EXPECT_EQ(complaints.count(), 0);
}

class LabelRowTest : public ThreadRowCanvasTest {
protected:
    using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
    Surface draw(const LabelRowContent& content, Size size) {
        Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(size.width),
                                                   static_cast<int>(size.height)),
                        cairo_surface_destroy);
        cairo_t* cr = cairo_create(surface.get());
        drawLabelRow(content, cr, size, 1, kRowViewLight, *drawing);
        cairo_destroy(cr);
        cairo_surface_flush(surface.get());
        return surface;
    }
};

// The topmost and bottommost rows with ink.
std::pair<int, int> inkRows(cairo_surface_t* surface) {
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < cairo_image_surface_get_height(surface); ++y) {
        for (int x = 0; x < cairo_image_surface_get_width(surface); ++x) {
            if ((pixelAt(surface, x, y) >> 24) >= 64) {
                if (top < 0) top = y;
                bottom = y;
                break;
            }
        }
    }
    return {top, bottom};
}

TEST_F(LabelRowTest, PlacesFootersAndHeadersOnTheirBaselines) {
    const auto footer = draw({.text = "That\u2019s everything.", .isHeader = false}, {320, 64});
    const auto [top, bottom] = inkRows(footer.get());
    // Capitals stand on the baseline 32 below the top; "y" and "g" hang below it.
    EXPECT_NEAR(top, 32 - drawing->subjectCapHeight() * 12 / 13, 2);
    EXPECT_GT(bottom, 32);
    EXPECT_EQ(inkColumns(footer.get(), 0, 64).front(), 32);
    expectSameColor(mostOpaqueColor(footer.get(), 0, 320), drawing->color(ColorToken::textTertiary, kRowViewLight));

    const auto header = draw({.text = "TODAY", .isHeader = true}, {320, 32});
    EXPECT_NEAR(inkRows(header.get()).second, 32 - 8 - 1, 1);  // the last row of ink sits on the baseline

    // Under 56 points of width there is no line; an action is still drawn.
    EXPECT_TRUE(inkColumns(draw({.text = "Today"}, {55, 32}).get(), 0, 32).empty());
    EXPECT_FALSE(inkColumns(draw({.text = "Today", .action = "Archive all"}, {55, 32}).get(), 0, 32).empty());
}

TEST_F(LabelRowTest, EndsTheActionWordAt24FromTheRightCutTo96) {
    const auto header = draw({.text = "Today", .action = "Archive all"}, {320, 32});
    const auto ink = inkColumns(header.get(), 0, 32);
    EXPECT_GE(ink.back(), 320 - 24 - 2);
    EXPECT_LE(ink.back(), 320 - 24);

    const auto cut = draw({.text = "", .action = "Archive everything from this week"}, {320, 32});
    const auto cutInk = inkColumns(cut.get(), 0, 32);
    ASSERT_FALSE(cutInk.empty());
    EXPECT_GE(cutInk.front(), 320 - 24 - 96 - 1);
    EXPECT_LE(cutInk.back(), 320 - 24);
}

TEST(LabelRowView, AKeyHintMakesAButtonThatActivatesItsRowAndAPlainRowOffersNoPress) {
    expectInAccessibleProcess([] {
        int activated = 0;
        LabelRowView pressable({.text = "Search Gmail too", .isHeader = false, .key = "Ctrl+G"},
                               [&activated] { ++activated; });
        LabelRowView plain({.text = "That\u2019s everything.", .isHeader = false}, [&activated] { ++activated; });
        bool held = gtk_test_accessible_has_role(GTK_ACCESSIBLE(pressable.gobj()), GTK_ACCESSIBLE_ROLE_BUTTON);
        held = held && gtk_test_accessible_has_role(GTK_ACCESSIBLE(plain.gobj()), GTK_ACCESSIBLE_ROLE_LABEL);
        held = held && gtk_test_accessible_check_property(GTK_ACCESSIBLE(plain.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                          "That\u2019s everything.") == nullptr;
        held = held && pressable.performPress() && !plain.performPress() && activated == 1;
        held = held && pressable.activate_action("label-row.press") && activated == 2;
        // A plain row offers no press to a screen reader at all.
        held = held && !plain.activate_action("label-row.press") && activated == 2;
        return held;
    });
}

TEST(ThreadRowView, ReadsAsItsPresentationAndItsSelection) {
    expectInAccessibleProcess([] {
        ThreadRowView row;
        const auto presentation = rowViewPresentation();
        row.setPresentation(presentation);
        row.setSelected(true);
        auto* accessible = GTK_ACCESSIBLE(row.gobj());
        bool held = gtk_test_accessible_check_property(accessible, GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                       presentation.accessibilityLabel().c_str()) == nullptr;
        held = held && gtk_test_accessible_check_state(accessible, GTK_ACCESSIBLE_STATE_SELECTED, TRUE) == nullptr;
        row.setSelected(false);
        held = held && gtk_test_accessible_check_state(accessible, GTK_ACCESSIBLE_STATE_SELECTED, FALSE) == nullptr;
        return held;
    });
}

TEST(ThreadRowView, TheListItemWrappingItTakesItsNameAndOneBeyondTheListDoesNot) {
    expectInAccessibleProcess([] {
        // As GTK's list view holds it: a list item around the table's slot around the row, in a list.
        const auto made = [](GtkAccessibleRole role) {
            return GTK_WIDGET(g_object_new(GTK_TYPE_BOX, "accessible-role", role, nullptr));
        };
        GtkWidget* outer = made(GTK_ACCESSIBLE_ROLE_LIST_ITEM);
        g_object_ref_sink(outer);
        GtkWidget* list = made(GTK_ACCESSIBLE_ROLE_LIST);
        GtkWidget* wrapper = made(GTK_ACCESSIBLE_ROLE_LIST_ITEM);
        GtkWidget* slot = made(GTK_ACCESSIBLE_ROLE_GENERIC);
        auto* row = Gtk::make_managed<ThreadRowView>();
        gtk_box_append(GTK_BOX(outer), list);
        gtk_box_append(GTK_BOX(list), wrapper);
        gtk_box_append(GTK_BOX(wrapper), slot);
        gtk_box_append(GTK_BOX(slot), GTK_WIDGET(row->gobj()));
        const auto presentation = rowViewPresentation();
        row->setPresentation(presentation);
        bool held = gtk_test_accessible_check_property(GTK_ACCESSIBLE(wrapper), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                       presentation.accessibilityLabel().c_str()) == nullptr;
        held = held && !gtk_test_accessible_has_property(GTK_ACCESSIBLE(outer), GTK_ACCESSIBLE_PROPERTY_LABEL);
        row->setPresentation(std::nullopt);
        held = held && !gtk_test_accessible_has_property(GTK_ACCESSIBLE(wrapper), GTK_ACCESSIBLE_PROPERTY_LABEL);
        g_object_unref(outer);
        return held;
    });
}

TEST(ThreadRowView, AsTheTablesRowFaceItDrawsTheStateAndAnswersForItsSwipeFrame) {
    GtkStarted gtk;
    RowSwipeFrame frame([] { return 0.0; });
    auto* row = Gtk::make_managed<ThreadRowView>();
    frame.setChild(row);
    ThreadRowFace& face = *row;
    EXPECT_FALSE(face.rowState());
    EXPECT_FALSE(face.swipeThread());

    const ThreadRowState state{.presentation = rowViewPresentation(),
                               .density = Layout::RowDensity::compact,
                               .isSelectedRow = true,
                               .isHovered = true,
                               .showsFocusRing = true,
                               .isCodeCopied = true};
    face.showRow(state);
    EXPECT_EQ(face.rowState(), state);
    EXPECT_TRUE(row->canvas().isSelected() && row->canvas().isHovered() && row->canvas().showsFocusRing());
    EXPECT_TRUE(row->canvas().isCodeCopied());
    EXPECT_TRUE(row->canvas().isDirty());

    // The swipe the table ends for a reused row is the enclosing frame's.
    frame.swipe()->beginSwipe({"a1", "t9"});
    EXPECT_EQ(face.swipeThread(), (ThreadID{"a1", "t9"}));
    face.endSwipe();
    EXPECT_FALSE(frame.swipe()->swipeThread());
    frame.setChild(nullptr);
}

}  // namespace
}  // namespace velmo
