#pragma once

namespace velmo {

// Whether a message's remote images may load; everything else remote stays blocked either way.
enum class RemoteContentPolicy { blocked, allowed };

}  // namespace velmo
