#pragma once
#include <asio/any_io_executor.hpp>

#include <memory>

#include "app/onboarding/onboarding_host.hpp"

namespace velmo {

class AppSession;

// What the window's onboarding host takes of the session: its first run, labels, palette and
// inbox, read anew at every use since the session replaces its inbox model; the film's sound
// through the desktop's media stack; and the places the cards, the labels card and the tour
// coach are made. Everything is held weakly.
[[nodiscard]] OnboardingHost::Services onboardingHostServices(const std::shared_ptr<AppSession>& session,
                                                              asio::any_io_executor main);

}  // namespace velmo
