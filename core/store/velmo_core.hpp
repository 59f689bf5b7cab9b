#pragma once
// The core library's own facts, and probes of the SQLite library it runs on (diagnostics only).
#include <string>
#include <string_view>

namespace velmo::VelmoCore {

// The project's version, as the build was configured with it.
[[nodiscard]] std::string_view version() noexcept;

// The linked SQLite's version text, read from a fresh private in-memory database; empty when
// SQLite answers no row or NULL. Throws the access layer's error.
[[nodiscard]] std::string sqliteVersion();

// Whether the linked SQLite can make an FTS5 table, which the mail database's search index needs.
// Throws only when the in-memory database itself cannot be opened.
[[nodiscard]] bool supportsFTS5();

}  // namespace velmo::VelmoCore
