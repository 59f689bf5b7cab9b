#pragma once
#include <functional>
#include <mutex>
#include <vector>

#include "platform/process/url_opener.hpp"

namespace velmo {

// Stands in for the user's browser in tests: every address goes to `browser`, which plays the
// user's part (it must not wait for the caller of open(), as a real browser would not), and is
// kept for the test to read back. What `browser` throws, open() throws.
class ScriptedUrlOpener final : public UrlOpener {
public:
    using Browser = std::function<void(const Url& url)>;

    explicit ScriptedUrlOpener(Browser browser = {});

    void open(const Url& url) override;

    [[nodiscard]] std::vector<Url> opened() const;

private:
    Browser browser_;
    mutable std::mutex mutex_;
    std::vector<Url> opened_;
};

}  // namespace velmo
