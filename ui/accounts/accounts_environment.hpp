#pragma once
#include <asio/any_io_executor.hpp>

#include <memory>
#include <optional>

#include "core/auth/oauth_client_settings.hpp"

namespace velmo {

class ApplicationActivity;
class Keychain;
class UrlOpener;
class UserDefaults;

// What the application hands the account stack; the absent parts take the desktop's own. Apart
// from the controller, so that what builds one need not see the controller whole.
struct AccountsEnvironment {
    asio::any_io_executor main;
    // Fed by the shell from its windows; none keeps the accounts polling as if active.
    std::shared_ptr<ApplicationActivity> activity{};
    // The OAuth client; absent: read from "velmo.conf" beside the program and the environment.
    std::optional<OAuthClientSettings> oauthClient{};
    std::shared_ptr<UserDefaults> defaults{};  // absent: the standard defaults file
    std::shared_ptr<Keychain> keychain{};      // absent: the desktop keyring
    std::shared_ptr<UrlOpener> browser{};      // absent: xdg-open
};

}  // namespace velmo
