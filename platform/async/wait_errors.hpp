#pragma once

namespace velmo {

// Whether a wait that meets an error passes it on or ends quietly. Each wait says which errors it
// meets: a sleep those other than its caller's cancellation, a join the work's own.
enum class WaitErrors { thrown, dropped };

}  // namespace velmo
