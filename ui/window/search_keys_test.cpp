/*
 * Sends key events through a keyboard monitor wired like the window's and checks what they do to
 * the inbox model's search. SetUp joins the monitor, the SearchKeys object and one shared jump
 * timer; press() states whether a text field has the focus and returns whether the key was
 * consumed. Some tests call handleSearchKey directly, where the answer wanted is that of the
 * search keys alone. lastJump() tells which latency measurement a press began, on a clock that the
 * tests move by hand.
 */
#include "ui/window/search_keys.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/enums/raw_value.hpp"
#include "platform/log/signpost_recorder.hpp"
#include "ui/debug/jump_timer.hpp"
#include "ui/inbox/inbox_search_fixture.hpp"
#include "ui/window/keyboard_monitor.hpp"

namespace velmo {
namespace {

using SearchKey = KeyEvent::Key;

// A key that types `text`, in the first layout group as `characters` (its text unless given).
KeyEvent searchTyping(std::string text, KeyEvent::Modifiers held = {}, std::optional<std::string> characters = {}) {
    KeyEvent event;
    // Copies the text, so it has to come before the next line, which moves the text away.
    event.characters = characters.value_or(text);
    event.text = std::move(text);
    event.modifiers = held;
    return event;
}

KeyEvent searchPress(SearchKey which, KeyEvent::Modifiers held = {}) {
    KeyEvent event;
    event.key = which;
    event.modifiers = held;
    return event;
}

constexpr KeyEvent::Modifiers kSearchCtrl{.control = true};
constexpr KeyEvent::Modifiers kSearchShift{.shift = true};

// The search keys behind the window's keyboard monitor, as the window wires them.
class SearchKeysTest : public InboxSearchTest {
public:
    // The base fixture makes the model, so it runs first. The keys and the monitor share one
    // timer, so lastJump() sees a jump whichever of them began it.
    void SetUp() override {
        InboxSearchTest::SetUp();
        keys.jumps = &timer;
        keys.returnFocusToList = [this](InboxModel&) { ++focusReturns; };
        monitor.model = model;
        monitor.jumps = &timer;
        bound.push_back(keys.bindCommands(*model));
        bound.push_back(monitor.bindCommands());
        monitor.routes.searchKeys = [this](const KeyEvent& event, InboxModel& inbox) {
            return keys.handleSearchKey(event, inbox);
        };
    }
    void TearDown() override {
        // The subscriptions go first, because the objects whose commands they bind must outlive
        // them. Replacing the monitor then drops its model and its route before the base fixture
        // takes the model down.
        bound.clear();
        monitor = KeyboardMonitor();
        InboxSearchTest::TearDown();
    }
    // Takes the event by value and overwrites its focus flag, so a flag set by the caller has no
    // effect here.
    bool press(KeyEvent event, bool textFocus = false) {
        event.hasTextFocus = textFocus;
        return monitor.handle(event);
    }
    // The kind of the jump the last key began, once the change shows.
    [[nodiscard]] std::optional<std::string> lastJump() {
        // Finishes the measurement by hand: the change is marked as applied, the clock moves on by
        // a millisecond and the timer is told that the app is idle.
        timer.markApplied();
        now += 0.001;
        timer.idle();
        for (const auto kind : {JumpTimer::Kind::searchOpen, JumpTimer::Kind::searchQuery, JumpTimer::Kind::searchClose,
                                JumpTimer::Kind::selection}) {
            // A kind counts as jumped when its report line differs from the one remembered for it.
            // The first such kind is returned and remembered; with no difference the answer is
            // nullopt.
            if (const auto line = timer.reportLine(kind); line && *line != reported[kind]) {
                reported[kind] = *line;
                return std::string(rawValue(kind));
            }
        }
        return std::nullopt;
    }

    // The order of these members matters: the timer reads the clock and takes the poster, which
    // takes the recorder, so each stands after what it uses. `bound` stands after the keys and the
    // monitor and is therefore destroyed before them.
    double now = 1;
    SignpostRecorder recorder;
    Signposter poster{"velmo", "Budgets", recorder};
    JumpTimer timer{[this] { return now; }, poster};
    std::map<JumpTimer::Kind, std::string> reported;
    SearchKeys keys;
    KeyboardMonitor monitor;
    std::vector<Subscription> bound;
    int focusReturns = 0;
};

TEST_F(SearchKeysTest, AnOpenTrayOrAComposingInputMethodTakesEveryKey) {
    model->trays.openTray(InboxModel::Tray{InboxTray::Snooze{}});
    EXPECT_FALSE(keys.handleSearchKey(searchTyping("f", kSearchCtrl), *model));
    EXPECT_FALSE(keys.handleSearchKey(searchTyping("/"), *model));
    EXPECT_FALSE(model->search.session.get());
    model->trays.closeTray();

    // With a text in the search and the keyboard out of the field, Escape would have something to
    // clear; the unchanged "inv" at the end shows that composing held it back.
    model->search.openSearch("inv");
    model->search.keyboardLeftSearchField();
    KeyEvent composing = searchPress(SearchKey::escape);
    composing.isComposing = true;
    composing.hasTextFocus = true;
    EXPECT_FALSE(keys.handleSearchKey(composing, *model));
    // The same event becomes Ctrl+F and is still marked as composing.
    composing.key = SearchKey::other;
    composing.modifiers = kSearchCtrl;
    composing.characters = "f";
    EXPECT_FALSE(keys.handleSearchKey(composing, *model));
    EXPECT_EQ(session().text, "inv");
}

// A slash is also a character to type, so a focused text has to receive it; Ctrl+F types nothing
// and can open the search from there.
TEST_F(SearchKeysTest, SlashOpensOnlyWithoutATextFocusAndCtrlFAlways) {
    EXPECT_FALSE(press(searchTyping("/"), true));  // the composer's body has the focus
    EXPECT_FALSE(model->search.session.get());
    EXPECT_TRUE(press(searchTyping("f", kSearchCtrl), true));
    EXPECT_TRUE(model->search.session.get());
    EXPECT_EQ(lastJump(), "SearchOpen");

    model->search.dismissSearch();
    EXPECT_TRUE(press(searchTyping("/")));
    EXPECT_TRUE(model->search.session.get());
    EXPECT_EQ(lastJump(), "SearchOpen");
    EXPECT_TRUE(press(searchTyping("j")));  // the field does not hold the focus: the key types
    EXPECT_EQ(session().text, "j");
}

TEST_F(SearchKeysTest, CtrlWithADigitScopesAndCtrlGAsksGmail) {
    searchWithResults();
    EXPECT_TRUE(press(searchTyping("2", kSearchCtrl), true));
    EXPECT_EQ(session().scope, SearchScope::space("s2"));
    EXPECT_EQ(lastJump(), "SearchQuery");
    // The key is consumed all the same, so the focused text never sees it.
    EXPECT_TRUE(press(searchTyping("7", kSearchCtrl), true));  // no seventh space: nothing changes
    EXPECT_EQ(session().scope, SearchScope::space("s2"));
    EXPECT_TRUE(press(searchTyping("0", kSearchCtrl), true));
    EXPECT_EQ(session().scope, SearchScope::allMail());

    deliver(resultSections(3), summaryWith(SearchSummary::Provider::available));
    EXPECT_TRUE(press(searchTyping("g", kSearchCtrl), true));
    EXPECT_TRUE(session().asksProvider);
}

TEST_F(SearchKeysTest, InTheListEscapePassesWithAnOpenThreadOrSeveralRowsAndSlashGoesBackToTheField) {
    searchWithResults();
    model->search.keyboardLeftSearchField();
    model->selectRow(*model->layout->firstThreadRow(), true);
    // Passed on, so that the list's own Escape closes the thread or the selection first.
    EXPECT_FALSE(keys.handleSearchKey(searchPress(SearchKey::escape), *model));
    // With the thread closed, the next refusal can come only from the two extended rows.
    model->openThread.set(std::nullopt);
    const auto first = *model->layout->firstThreadRow();
    model->triageModel.extendedRows.set({first, first + 1});
    EXPECT_FALSE(keys.handleSearchKey(searchPress(SearchKey::escape), *model));
    EXPECT_EQ(session().text, "invoice");
    model->triageModel.extendedRows.set({});

    EXPECT_TRUE(press(searchTyping("/")));
    EXPECT_TRUE(session().keyboardInField);
    model->search.keyboardLeftSearchField();

    // Neither reason to pass Escape on is left, so it now clears "invoice" and hands the focus
    // back once, even with Shift held.
    EXPECT_TRUE(press(searchPress(SearchKey::escape, kSearchShift)));
    EXPECT_EQ(session().text, "");
    EXPECT_EQ(lastJump(), "SearchQuery");
    EXPECT_EQ(focusReturns, 1);
}

TEST_F(SearchKeysTest, TheFieldsKeysMoveSubmitEscapeAndConsumeWhatTheyOwn) {
    // Gives Down a recent search to highlight; its index is 0.
    model->search.editRecentSearchStore([](RecentSearches& store) { store.record("older"); });
    model->search.openSearch();
    EXPECT_TRUE(press(searchPress(SearchKey::down), true));
    EXPECT_EQ(session().recentHighlight, 0);
    EXPECT_EQ(lastJump(), "JumpSelection");
    EXPECT_FALSE(press(searchPress(SearchKey::down, kSearchShift), true));
    EXPECT_TRUE(press(searchPress(SearchKey::tab, kSearchShift), true));
    EXPECT_EQ(session().text, "");
    // Enter with a highlighted recent search puts that search into the text, so the empty text
    // becomes "older".
    EXPECT_TRUE(press(searchPress(SearchKey::keypadEnter), true));
    EXPECT_EQ(session().text, "older");
    EXPECT_EQ(focusReturns, 1);

    // Letters pass to the focused field, which types them itself.
    EXPECT_FALSE(press(searchTyping("x"), true));
    // A query jump begins although the key was not consumed, because the field's typing is about
    // to change the text.
    EXPECT_EQ(lastJump(), "SearchQuery");

    // Escape works in two steps: the first press empties the text and stays in the field, the
    // second closes the search.
    EXPECT_TRUE(press(searchPress(SearchKey::escape), true));
    EXPECT_EQ(session().text, "");
    EXPECT_TRUE(session().keyboardInField);
    EXPECT_EQ(lastJump(), "SearchQuery");
    EXPECT_TRUE(press(searchPress(SearchKey::escape), true));
    EXPECT_FALSE(model->search.session.get());
    EXPECT_EQ(lastJump(), "SearchClose");
    EXPECT_EQ(announced.back(), "Search closed");
}

TEST_F(SearchKeysTest, WithTheFieldUnfocusedKeysEditTheTextByWholeCharacters) {
    model->search.openSearch("ok");
    EXPECT_TRUE(press(searchTyping("👍🏽")));
    EXPECT_EQ(session().text, "ok👍🏽");
    EXPECT_TRUE(press(searchTyping("A", kSearchShift, "a")));
    // Two presses undo "A" and then the emoji. The emoji is two code points, a thumb and a skin
    // tone, in eight UTF-8 bytes, so removing one byte or one code point would not leave "ok".
    EXPECT_TRUE(press(searchPress(SearchKey::backSpace)));
    EXPECT_TRUE(press(searchPress(SearchKey::backSpace)));
    EXPECT_EQ(session().text, "ok");

    // An arrow, a key with empty text and the delete control character type nothing, so they pass
    // on and the text stays.
    EXPECT_FALSE(press(searchPress(SearchKey::left)));
    KeyEvent f5 = searchPress(SearchKey::other);
    f5.text = "";
    EXPECT_FALSE(press(f5));
    EXPECT_FALSE(press(searchTyping("\x7f")));
    EXPECT_EQ(session().text, "ok");

    // Backspace on an empty text is still consumed and changes nothing.
    model->search.setSearchText("");
    EXPECT_TRUE(press(searchPress(SearchKey::backSpace)));
    EXPECT_EQ(session().text, "");
}

}  // namespace
}  // namespace velmo
