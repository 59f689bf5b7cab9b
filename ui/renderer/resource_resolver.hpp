#pragma once
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>
#include <vector>

#include "ui/renderer/inline_image_providing.hpp"
#include "ui/renderer/remote_content_policy.hpp"

namespace velmo {

// Decides what every image source of one message becomes in the page: inline parts through the
// private "velmo-cid" scheme, a few base64 image types as data, web images over https only,
// allowed (then fetched by the application through "velmo-remote") or blocked by the message's
// policy (those of this machine's network always blocked), and everything else dropped. One resolver serves
// one sanitiser run and remembers what the run referred to.
class ResourceResolver {
public:
    struct Inline {
        std::string url;  // "velmo-cid://" + message key + "/" + the escaped content ID
        bool operator==(const Inline&) const = default;
    };
    struct Data {
        std::string url;  // the lower-case listed prefix and the payload
        bool operator==(const Data&) const = default;
    };
    struct Remote {
        std::string url;  // the https address the application fetches
        // What the page names: the address under the remote-image scheme, so the web view never
        // connects anywhere itself.
        [[nodiscard]] std::string source() const;
        bool operator==(const Remote&) const = default;
    };
    struct Blocked {
        std::string url;  // already in blockedRemoteURLs
        bool operator==(const Blocked&) const = default;
    };
    struct Dropped {
        bool operator==(const Dropped&) const = default;
    };
    using Resolution = std::variant<Inline, Data, Remote, Blocked, Dropped>;

    ResourceResolver(RemoteContentPolicy policy, std::string messageKey)
        : policy_(policy), messageKey_(std::move(messageKey)) {}

    [[nodiscard]] Resolution resolve(std::string_view source);

    [[nodiscard]] RemoteContentPolicy policy() const noexcept { return policy_; }
    [[nodiscard]] const std::string& messageKey() const noexcept { return messageKey_; }
    // Decoded and trimmed, each once, in the order first met.
    [[nodiscard]] const std::vector<std::string>& contentIDs() const noexcept { return contentIDs_; }
    [[nodiscard]] const std::set<std::string>& blockedRemoteURLs() const noexcept { return blockedRemoteURLs_; }

private:
    // `written` is the ID as the source wrote it, after "cid:" or this message's inline prefix.
    Resolution resolveContentID(std::string_view written);
    Resolution resolveWebImage(std::string_view cleaned);

    RemoteContentPolicy policy_;
    std::string messageKey_;
    std::vector<std::string> contentIDs_;
    std::unordered_set<std::string> knownContentIDs_;  // so a body of many references stays linear
    std::set<std::string> blockedRemoteURLs_;
};

}  // namespace velmo
