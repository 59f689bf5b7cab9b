#pragma once
// A value computed from observed properties, for a view to read and follow in place of the
// properties it is computed from. Main thread only.
#include <functional>
#include <utility>
#include <vector>

#include "ui/observation/observable.hpp"

namespace velmo {

// Computes its value at once and again whenever one of its sources announces a change, and tells
// its own observers only when the result differs, so a view redraws once per change of what it
// shows however many sources moved. Its sources must outlive it or the computation must not read
// them after they went; it stops following them when it goes.
template <class T>
class Derived {
public:
    using Observer = std::function<void()>;

    template <class... Sources>
    explicit Derived(std::function<T()> compute, const Sources&... sources)
        : compute_(std::move(compute)), value_(compute_()) {
        (inputs_.push_back(sources.subscribe([this] { refresh(); })), ...);
    }
    Derived(const Derived&) = delete;
    Derived& operator=(const Derived&) = delete;

    [[nodiscard]] const T& get() const noexcept { return value_.get(); }
    [[nodiscard]] Subscription subscribe(Observer observer) const { return value_.subscribe(std::move(observer)); }

    // Computes again now, for an input that announces nothing of its own.
    void refresh() { value_.set(compute_()); }

private:
    std::function<T()> compute_;
    Observable<T> value_;
    std::vector<Subscription> inputs_;
};

}  // namespace velmo
