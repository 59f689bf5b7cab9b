/*
 * Wraps an announcer in a callback that keeps it alive only while a text is announced.
 */
#include "ui/window/announcer.hpp"

namespace velmo {

std::function<void(std::string)> Announcer::routine(const std::shared_ptr<Announcer>& announcer) {
    return [weak = std::weak_ptr<Announcer>(announcer)](std::string text) {
        if (const auto held = weak.lock()) held->announce(text);
    };
}

}  // namespace velmo
