/*
 * Keeps a tally of the calls made to it in a shared Record, and its factory hands the engine out
 * as its base type while leaving a raw pointer to it in a shared slot.
 */
#include "ui/update/scripted_update_framework.hpp"

namespace velmo {

ScriptedUpdateFramework::ScriptedUpdateFramework(UpdateUserDriving& driver, UpdateFrameworkDelegating& delegate,
                                                 std::shared_ptr<Record> record)
    : driver(driver), delegate(delegate), record_(std::move(record)) {}

MakeUpdateFramework ScriptedUpdateFramework::factory(std::shared_ptr<ScriptedUpdateFramework*> made,
                                                     std::exception_ptr startFailure) {
    // The pointer in made does not own the engine, and a later call overwrites it.
    return [made = std::move(made), startFailure](UpdateUserDriving& driver, UpdateFrameworkDelegating& delegate) {
        auto framework = std::make_unique<ScriptedUpdateFramework>(driver, delegate);
        framework->startFailure = startFailure;
        *made = framework.get();
        return std::unique_ptr<UpdateFramework>(std::move(framework));
    };
}

void ScriptedUpdateFramework::start() {
    // Counted before the throw, so a failed start is recorded too.
    ++record_->starts;
    if (startFailure) std::rethrow_exception(startFailure);
}

void ScriptedUpdateFramework::setAutomaticallyChecksForUpdates(bool checks) {
    automatic_ = checks;
    record_->automaticSettings.push_back(checks);
}

}  // namespace velmo
