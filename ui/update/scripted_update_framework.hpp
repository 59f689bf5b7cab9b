#pragma once
#include <exception>
#include <memory>
#include <vector>

#include "ui/update/update_framework.hpp"

namespace velmo {

// The update engine's twin: it records what the updater asks of it and lets a test play the
// engine's side through the driver and the delegate it was made with.
class ScriptedUpdateFramework final : public UpdateFramework {
public:
    struct Record {
        int starts = 0;
        int checks = 0;
        int terminations = 0;
        std::vector<bool> automaticSettings{};
    };

    ScriptedUpdateFramework(UpdateUserDriving& driver, UpdateFrameworkDelegating& delegate,
                            std::shared_ptr<Record> record = std::make_shared<Record>());

    // A factory for AppUpdater that keeps each made twin in `made` for the test.
    [[nodiscard]] static MakeUpdateFramework factory(std::shared_ptr<ScriptedUpdateFramework*> made,
                                                     std::exception_ptr startFailure = nullptr);

    void start() override;
    [[nodiscard]] Observable<bool>& canCheckForUpdates() override { return canCheck_; }
    void checkForUpdates() override { ++record_->checks; }
    [[nodiscard]] bool automaticallyChecksForUpdates() const override { return automatic_; }
    void setAutomaticallyChecksForUpdates(bool checks) override;
    void applicationWillTerminate() override { ++record_->terminations; }

    UpdateUserDriving& driver;
    UpdateFrameworkDelegating& delegate;
    [[nodiscard]] const Record& record() const noexcept { return *record_; }
    void setCanCheck(bool canCheck) { canCheck_.set(canCheck); }
    // start() throws this once set.
    std::exception_ptr startFailure{};

private:
    std::shared_ptr<Record> record_;
    Observable<bool> canCheck_{false};
    bool automatic_ = false;
};

}  // namespace velmo
