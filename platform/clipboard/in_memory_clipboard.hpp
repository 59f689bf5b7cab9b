#pragma once
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clipboard/clipboard.hpp"

namespace velmo {

// A clipboard private to this process: scripted runs copy here so the user's clipboard keeps what
// it held, and tests read back what was copied. Any thread may use it.
class InMemoryClipboard final : public Clipboard {
public:
    // What the clipboard holds: the plain text and the typed items beside it.
    struct Content {
        std::string text;
        std::vector<ClipboardItem> items{};
        bool operator==(const Content&) const = default;
    };

    // The process's one private clipboard of this name, made on first use; the same name always
    // gives the same clipboard, so whoever copies and whoever reads meet without being wired.
    [[nodiscard]] static std::shared_ptr<InMemoryClipboard> named(std::string_view name);

    void setContent(std::string_view text, std::vector<ClipboardItem> items) override;
    bool clearIfHolding(std::string_view text) override;
    // What was copied last; none before the first copy and after a clearing.
    [[nodiscard]] std::optional<Content> content() const;
    [[nodiscard]] std::optional<std::string> text() const;

private:
    mutable std::mutex mutex_;
    std::optional<Content> content_;
};

}  // namespace velmo
