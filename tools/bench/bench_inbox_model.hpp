#pragma once
// The inbox model the interface benchmarks measure: an empty source, en_US, a fixed clock and the
// benchmark's own main executor.
#include <memory>

#include "platform/async/manual_main_executor.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/sources/empty_inbox_source_fixture.hpp"

namespace velmo {

inline std::shared_ptr<InboxModel> makeBenchInboxModel(ManualMainExecutor& main, ThreadSummary::Date now,
                                                       const Calendar& calendar) {
    return InboxModel::make(InboxModel::Options{
        .source = std::make_shared<EmptyInboxSource>(),
        .calendar = calendar,
        .locale = *Locale::named("en_US"),
        .clock = [now] { return now; },
        .actionClock = [now] { return now; },
        .mainExecutor = main.executor(),
    });
}

}  // namespace velmo
