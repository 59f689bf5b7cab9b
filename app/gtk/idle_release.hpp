#pragma once
#include <glibmm/main.h>
#include <sigc++/connection.h>

#include <memory>
#include <utility>
#include <vector>

namespace velmo {

// Keeps what a view let go of until the main loop is idle, then destroys it: a widget that leaves
// may be the one whose event is being handled. Main thread only.
template <class T>
class IdleRelease {
public:
    IdleRelease() = default;
    IdleRelease(const IdleRelease&) = delete;
    IdleRelease& operator=(const IdleRelease&) = delete;
    ~IdleRelease() { idle_.disconnect(); }

    void release(std::unique_ptr<T> leaving) {
        if (!leaving) return;
        held_.push_back(std::move(leaving));
        if (!idle_.connected()) {
            idle_ = Glib::signal_idle().connect([this] {
                held_.clear();
                return false;
            });
        }
    }
    // Destroys what is held now.
    void clear() {
        idle_.disconnect();
        held_.clear();
    }

private:
    std::vector<std::unique_ptr<T>> held_;
    sigc::connection idle_;
};

}  // namespace velmo
