#pragma once
// An executor that runs a hook around every submission to the executor it wraps. Queries,
// requirements and preferences pass through, so blocking, work tracking and allocators behave as the
// wrapped executor's do; a requirement keeps the hook.
#include <asio/execution.hpp>
#include <asio/prefer.hpp>
#include <asio/query.hpp>
#include <asio/require.hpp>

#include <type_traits>
#include <utility>

namespace velmo::detail {

// `Hook` gives `before()` and `after()`, both const and noexcept, and equality.
template <class Inner, class Hook>
class HookedExecutor {
public:
    HookedExecutor(Inner inner, Hook hook) noexcept : inner_(std::move(inner)), hook_(std::move(hook)) {}

    template <class Function>
    void execute(Function&& function) const {
        hook_.before();
        asio::execution::execute(inner_, std::forward<Function>(function));
        hook_.after();
    }

    template <class Property>
    auto query(const Property& property) const -> decltype(asio::query(std::declval<const Inner&>(), property)) {
        return asio::query(inner_, property);
    }

    template <class Property>
    auto require(const Property& property) const
        -> HookedExecutor<std::decay_t<decltype(asio::require(std::declval<const Inner&>(), property))>, Hook> {
        return {asio::require(inner_, property), hook_};
    }

    template <class Property>
    auto prefer(const Property& property) const
        -> HookedExecutor<std::decay_t<decltype(asio::prefer(std::declval<const Inner&>(), property))>, Hook> {
        return {asio::prefer(inner_, property), hook_};
    }

    friend bool operator==(const HookedExecutor& a, const HookedExecutor& b) noexcept {
        return a.inner_ == b.inner_ && a.hook_ == b.hook_;
    }
    friend bool operator!=(const HookedExecutor& a, const HookedExecutor& b) noexcept { return !(a == b); }

private:
    Inner inner_;
    Hook hook_;
};

}  // namespace velmo::detail
