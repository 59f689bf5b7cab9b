#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmo {

// Reads a text out to assistive technologies, as a live announcement that does not move focus.
// Main thread only.
class Announcer {
public:
    virtual ~Announcer() = default;
    virtual void announce(const std::string& text) = 0;

    // The announcement hook the models take: holds the announcer weakly and says nothing once it
    // has gone.
    [[nodiscard]] static std::function<void(std::string)> routine(const std::shared_ptr<Announcer>& announcer);
};

// Keeps every text it is given, in order, for tests.
class RecordingAnnouncer final : public Announcer {
public:
    void announce(const std::string& text) override { announced.push_back(text); }

    std::vector<std::string> announced;
};

}  // namespace velmo
