#pragma once
#include <functional>

namespace velmo {

// A random fraction in [0, 1], injected where a wait is jittered so tests can fix it. Called from
// any thread, so it keeps no unguarded state.
using Random = std::function<double()>;

// Uniform over the 2^53 + 1 multiples of 2^-53 in [0, 1], from the system's random source.
[[nodiscard]] Random systemRandom();

}  // namespace velmo
