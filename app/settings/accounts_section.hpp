#pragma once
// The accounts page of the settings window: a row per connected account with its Gmail labels
// beneath, then the add-account line. It works only through the settings model. Main thread only.
#include <asio/any_io_executor.hpp>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/accounts/account_row_state.hpp"
#include "ui/observation/observable.hpp"
#include "ui/settings/settings_model.hpp"
#include "ui/mailbox/account_summary.hpp"

namespace velmo {

class ControlButton;
class EmptyLine;
class GmailLabelsModel;
class GmailLabelsSettingsList;
class SettingsModule;
class WellField;

// One account: its address and sync status read as one element, "Sign in" when it needs a new
// sign-in that the settings can start, "Remove", and the short-name field.
class AccountRow : public Gtk::Box {
public:
    AccountRow(AccountSummary account, std::shared_ptr<SettingsModel> settings, asio::any_io_executor main,
               bool isNarrow);
    ~AccountRow() override;

    void setAccount(AccountSummary account);
    void setNarrow(bool isNarrow);

    [[nodiscard]] const AccountSummary& account() const noexcept { return account_; }
    [[nodiscard]] Gtk::Box& statusBlock() noexcept { return statusBlock_; }
    [[nodiscard]] Gtk::Label& statusLine() noexcept { return status_; }
    // None while the account needs no sign-in the settings can start.
    [[nodiscard]] ControlButton* signInButton() noexcept { return signIn_.get(); }
    // The remove tray's anchor too.
    [[nodiscard]] ControlButton& removeButton() noexcept { return *remove_; }
    [[nodiscard]] Gtk::Label& shortNameCaption() noexcept { return caption_; }
    [[nodiscard]] WellField& shortNameField() noexcept { return *nameField_; }

private:
    void update();

    AccountSummary account_;
    std::shared_ptr<SettingsModel> settings_;
    asio::any_io_executor main_;
    Gtk::Box line_;
    Gtk::Box statusBlock_;
    Gtk::Label address_;
    Gtk::Label status_;
    std::string statusClass_{};
    Gtk::Box buttons_;
    std::unique_ptr<ControlButton> signIn_{};
    std::unique_ptr<ControlButton> remove_;
    Gtk::Label caption_;
    std::unique_ptr<WellField> nameField_;
    std::vector<Subscription> subscriptions_{};
};

class AccountsSection : public Gtk::Box {
public:
    struct Environment {
        asio::any_io_executor main;
        std::shared_ptr<GmailLabelsModel> labels{};  // none: no labels are followed
        SignInSetup signInSetup = SignInSetup::ready;  // the accounts controller's
        bool isNarrow = false;
    };

    AccountsSection(std::shared_ptr<SettingsModel> settings, Environment environment);
    ~AccountsSection() override;

    void setNarrow(bool isNarrow);

    // In the order of the settings' accounts.
    [[nodiscard]] std::vector<AccountRow*> rows() const;
    // None while the list has accounts.
    [[nodiscard]] EmptyLine* emptyLine() noexcept { return empty_.get(); }
    [[nodiscard]] ControlButton& addButton() noexcept { return *add_; }
    // None while adding is possible.
    [[nodiscard]] Gtk::Label& explanation() noexcept { return explanation_; }
    // The control a tray of the settings window stands by; none when there is no such row.
    [[nodiscard]] Gtk::Widget* trayAnchor(const SettingsModel::Tray& tray) const;
    // The Gmail labels beneath the account's row; none for an account not listed.
    [[nodiscard]] GmailLabelsSettingsList* labelsList(const std::string& accountID) const;

private:
    struct Entry {
        std::unique_ptr<AccountRow> row;
        std::unique_ptr<GmailLabelsSettingsList> labels;
    };

    void updateAccounts();
    void updateAddLine();

    std::shared_ptr<SettingsModel> settings_;
    Environment environment_;
    std::unique_ptr<SettingsModule> module_;
    std::unique_ptr<EmptyLine> empty_{};
    std::map<std::string, Entry> entries_{};
    std::vector<std::string> order_{};
    std::optional<std::vector<std::string>> followed_{};
    Gtk::Box addLine_;
    std::unique_ptr<ControlButton> add_;
    Gtk::Label explanation_;
    std::vector<Subscription> subscriptions_{};
};

}  // namespace velmo
