#pragma once
// A value computed from observed properties when it is read, for a view that draws on a deferred
// turn what several changes made together. Main thread only.
#include <functional>
#include <utility>
#include <vector>

#include "ui/observation/observable.hpp"

namespace velmo {

// Computes its value when first read, then only when read after one of its sources announced a
// change: a key that moves several sources is computed once, when the view reads it to draw. Its
// observers hear that it may have changed at the first announcement after a read, not at every
// one, and not whether the result differs. Its sources must outlive it or the computation must not
// read them after they went; it stops following them when it goes.
template <class T>
class LazyDerived {
public:
    using Observer = std::function<void()>;

    template <class... Sources>
    explicit LazyDerived(std::function<T()> compute, const Sources&... sources)
        : compute_(std::move(compute)) {
        (inputs_.push_back(sources.subscribe([this] { invalidate(); })), ...);
    }
    LazyDerived(const LazyDerived&) = delete;
    LazyDerived& operator=(const LazyDerived&) = delete;

    [[nodiscard]] const T& get() const {
        if (stale_) {
            value_ = computeCounted();
            stale_ = false;
        }
        return value_;
    }
    [[nodiscard]] Subscription subscribe(Observer observer) const { return observers_.subscribe(std::move(observer)); }

    // Follows one more source until the subscription ends, for one attached after the value was
    // made; the value is stale at once, as the computation may read it differently from now on.
    template <class Source>
    [[nodiscard]] Subscription follow(const Source& source) {
        invalidate();
        return source.subscribe([this] { invalidate(); });
    }
    // The value is to be computed again at its next read.
    void invalidate() {
        if (stale_) return;
        stale_ = true;
        observers_.notify();
    }
    // How often the value was computed, the first time included.
    [[nodiscard]] int computations() const noexcept { return computations_; }

private:
    T computeCounted() const {
        ++computations_;
        return compute_();
    }

    std::function<T()> compute_;
    mutable int computations_ = 0;
    mutable T value_{};
    mutable bool stale_ = true;
    ObserverList<> observers_;
    std::vector<Subscription> inputs_;
};

}  // namespace velmo
