#pragma once
// Test fixture: an inbox model whose sections the test sets and lays out by hand, with a clock it
// moves, and threads named by their ids.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/async/manual_main_executor.hpp"
#include "platform/calendar/calendar.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/feedback/feedback.hpp"

namespace velmo {

// Keeps the moments it is asked to play.
class RecordingSounds final : public FeedbackSoundPlaying {
public:
    void prepare() override {}
    void play(FeedbackMoment moment) override { played.push_back(moment); }
    std::vector<FeedbackMoment> played;
};

class ListRebuildFixture : public ::testing::Test {
protected:
    using Date = InboxModel::Date;
    using Row = ThreadListLayout::Row;
    using RowSet = ThreadListLayout::RowSet;

    // A time of a day of 2026 in New York.
    static Date day(int month, int dayOfMonth, int hour) {
        return *calendar().dateFrom({2026, month, dayOfMonth, hour, 0, 0});
    }
    static const Calendar& calendar() {
        static const Calendar york = *Calendar::gregorian("America/New_York", "en_US");
        return york;
    }

    void SetUp() override {
        model = InboxModel::make(InboxModel::Options{
            .source = std::make_shared<ScriptedInboxSource>(),
            .calendar = calendar(),
            .locale = *Locale::named("en_US"),
            .clock = [this] { return now; },
            .actionClock = [this] { return now; },
            .mainExecutor = main.executor(),
        });
    }
    void TearDown() override {
        model.reset();
        main.runUntilNoWork();
    }

    static ThreadSummary thread(const std::string& id, Date lastDate) {
        ThreadSummary made;
        made.id = {"a", id};
        made.subject = "About " + id;
        made.lastDate = lastDate;
        return made;
    }
    // A section of threads dated one minute apart, newest first, an hour before `now`.
    ThreadSection stack(StackKind kind, const std::vector<std::string>& ids) const {
        std::vector<ThreadSummary> threads;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            threads.push_back(thread(ids[i], now - std::chrono::hours(1) - std::chrono::minutes(i)));
        }
        return section(kind, std::move(threads));
    }
    static ThreadSection section(StackKind kind, std::vector<ThreadSummary> threads) {
        return {ThreadSection::ID::stack(kind), "", ThreadSlice(std::move(threads))};
    }
    static std::vector<std::string> names(const std::string& prefix, int count) {
        std::vector<std::string> made;
        for (int i = 0; i < count; ++i) made.push_back(prefix + std::to_string(i));
        return made;
    }

    // The model plays its sounds into `sounds`, sound on and haptics off, every action by keyboard.
    void recordSounds() {
        model->feedback = std::make_shared<Feedback>(
            sounds, std::make_shared<NoHaptics>(), [] { return FeedbackInput::keyboard; }, [] { return true; },
            [] { return false; });
    }

    // The list shows these sections now, as a finished list unless told otherwise.
    void show(std::vector<ThreadSection> sections, ListPhase phase = ListPhase::ready(false)) {
        model->sections.set(std::move(sections));
        model->phase.set(phase);
        model->rebuildLayout();
    }

    [[nodiscard]] Row rowOf(const std::string& id) const {
        const auto& layout = model->layout.get();
        for (Row row = 0; row < layout.count(); ++row) {
            if (const auto shown = layout.thread(row); shown && shown->id.threadID == id) return row;
        }
        ADD_FAILURE() << "no row shows " << id;
        return -1;
    }
    [[nodiscard]] std::string idAt(std::optional<Row> row) const {
        if (!row) return "none";
        const auto shown = model->layout->thread(*row);
        return shown ? shown->id.threadID : "row " + std::to_string(*row);
    }

    ManualMainExecutor main;
    Date now = day(11, 2, 12);  // Monday 2 November 2026, noon
    std::shared_ptr<InboxModel> model;
    std::shared_ptr<RecordingSounds> sounds = std::make_shared<RecordingSounds>();
};

}  // namespace velmo
