#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/practice/in_memory_gmail.hpp"

namespace velmo::detail {

// 2026-01-01T00:00:00Z, the date of fixture messages unless a test gives another.
inline constexpr std::int64_t kFixtureDate = 1767225600000;

// A plain-text message from Ann to Bo; the snippet names the id, so listings show whose it is.
inline InMemoryGmail::Message fixtureMessage(std::string id, std::string threadID,
                                             std::vector<std::string> labels = {"INBOX"},
                                             std::int64_t date = kFixtureDate) {
    std::string snippet = "snippet of " + id;
    return InMemoryGmail::Message{.id = std::move(id),
                                  .threadID = std::move(threadID),
                                  .labelIDs = std::move(labels),
                                  .date = date,
                                  .from = "Ann Lee <ann@example.com>",
                                  .to = "Bo Ray <bo@example.com>",
                                  .subject = "Train times",
                                  .snippet = std::move(snippet),
                                  .text = "The 8:14 is gone.",
                                  .html = std::nullopt,
                                  .listUnsubscribe = std::nullopt};
}

}  // namespace velmo::detail
