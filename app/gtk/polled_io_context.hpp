#pragma once
#include <glib.h>

#include <asio/io_context.hpp>

#include "app/gtk/main_loop_context.hpp"

namespace velmo {

// Coroutines on the GLib main loop: an io_context whose ready handlers the loop runs every
// `intervalMilliseconds`, between the toolkit's own events, for as long as the object lives.
class PolledIoContext {
public:
    explicit PolledIoContext(guint intervalMilliseconds = 2)
        : source_(g_timeout_add(
              intervalMilliseconds,
              [](gpointer data) -> gboolean {
                  auto& io = *static_cast<asio::io_context*>(data);
                  io.restart();
                  io.poll();
                  return G_SOURCE_CONTINUE;
              },
              &io)) {}
    ~PolledIoContext() {
        endParkedCoroutines(io);
        g_source_remove(source_);
    }
    PolledIoContext(const PolledIoContext&) = delete;
    PolledIoContext& operator=(const PolledIoContext&) = delete;

    asio::io_context io;

private:
    guint source_;
};

}  // namespace velmo
