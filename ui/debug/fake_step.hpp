#pragma once
#include <memory>
#include <string_view>

namespace velmo {

class AppSession;

// The "fake" step of a scripted run: the control word goes, with the session's accounts
// controller, to that controller's fixture accounts (`FakeAccounts::apply`). Nothing happens when
// the session is gone, has no accounts controller or runs on other accounts. Main thread only;
// nothing is reported.
void applyFakeStep(const std::weak_ptr<AppSession>& session, std::string_view word);

}  // namespace velmo
