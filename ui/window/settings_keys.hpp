#pragma once
#include <memory>

#include "ui/window/keyboard_targets.hpp"

namespace velmo {

class SettingsModel;

// The settings model as the keyboard monitor drives it: the open state, the focus ring, the
// section moves and the tray's two answers. A confirmation runs as a task on the model's main
// executor, which the monitor does not wait for.
class SettingsModelKeys final : public SettingsKeyTarget {
public:
    explicit SettingsModelKeys(std::shared_ptr<SettingsModel> settings);

    [[nodiscard]] bool isOpen() const override;
    void open() override;
    void close() override;
    void setShowsFocusRing(bool shows) override;
    [[nodiscard]] bool hasTray() const override;
    void confirmTray() override;
    void closeTray() override;
    void moveSection(bool down) override;

private:
    std::shared_ptr<SettingsModel> settings_;
};

}  // namespace velmo
