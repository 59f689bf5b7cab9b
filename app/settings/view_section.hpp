#pragma once
// The View section: how the mail list looks and feels on this computer. Each switch shows the
// model's setting and stores a flip through it; a flip the model cannot store leaves the switch
// as it was. Main thread only.
#include <gtkmm/box.h>

#include <memory>
#include <vector>

#include "ui/observation/observable.hpp"

namespace velmo {

class SettingsModel;
class SettingsModule;
class SwitchRow;

class ViewSection : public Gtk::Box {
public:
    explicit ViewSection(std::shared_ptr<SettingsModel> settings);
    ~ViewSection() override;

    [[nodiscard]] SwitchRow& compactRows() noexcept { return *compact_; }
    [[nodiscard]] SwitchRow& listBesideThread() noexcept { return *beside_; }
    [[nodiscard]] SwitchRow& swipeOnRows() noexcept { return *swipes_; }
    [[nodiscard]] SwitchRow& sounds() noexcept { return *sounds_; }
    [[nodiscard]] std::vector<SwitchRow*> rows() const;

private:
    void refresh();

    std::shared_ptr<SettingsModel> settings_;
    std::unique_ptr<SettingsModule> module_;
    std::unique_ptr<SwitchRow> compact_;
    std::unique_ptr<SwitchRow> beside_;
    std::unique_ptr<SwitchRow> swipes_;
    std::unique_ptr<SwitchRow> sounds_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace velmo
