#pragma once
// The Signature page of the settings window: one signature per account and per send-as address
// of an account, the offer to take an account's signature from Gmail, and the read-receipt
// switch. The texts are the settings model's synced settings; the page only shows and edits them.
// Main thread only.
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/observation/observable.hpp"
#include "ui/settings/settings_model.hpp"
#include "ui/mailbox/account_summary.hpp"

namespace velmo {

class AccountNotes;
class ControlButton;
class EmptyLine;
class FailureLine;
class SettingsModule;
class SwitchRow;

// The signature list's rows: each account, then its send-as addresses, each address a row of its
// own whose id is "send-as <account id> <address>".
[[nodiscard]] std::vector<AccountSummary> signatureRows(const std::vector<AccountSummary>& accounts,
                                                        const std::map<std::string, std::vector<std::string>>& aliases);
// The account an address row belongs to; none for an account row or an owner no longer listed.
[[nodiscard]] std::optional<AccountSummary> signatureRowOwner(const AccountSummary& row,
                                                              const std::vector<AccountSummary>& accounts);

// Under an account's open editor: "Use my Gmail signature" and what the last import found.
class SignatureImportLine : public Gtk::Box {
public:
    SignatureImportLine(std::shared_ptr<SettingsModel> settings, AccountSummary account);
    ~SignatureImportLine() override;

    [[nodiscard]] ControlButton& button() noexcept { return *button_; }
    // None unless Gmail had no signature.
    [[nodiscard]] Gtk::Label* nothingFoundLine() noexcept { return nothingFound_.get(); }
    // None unless the import failed.
    [[nodiscard]] FailureLine* failureLine() noexcept { return failure_.get(); }

private:
    void refresh();

    std::shared_ptr<SettingsModel> settings_;
    AccountSummary account_;
    std::unique_ptr<ControlButton> button_;
    std::unique_ptr<Gtk::Label> nothingFound_;
    std::unique_ptr<FailureLine> failure_;
    Subscription imports_;
};

class SignatureSection : public Gtk::Box {
public:
    explicit SignatureSection(std::shared_ptr<SettingsModel> settings);
    ~SignatureSection() override;

    // None while no account is connected.
    [[nodiscard]] AccountNotes* notes() noexcept { return notes_.get(); }
    [[nodiscard]] EmptyLine* emptyLine() noexcept { return empty_.get(); }
    [[nodiscard]] SwitchRow& readReceipts() noexcept { return *receipts_; }

private:
    void refreshRows();

    std::shared_ptr<SettingsModel> settings_;
    std::unique_ptr<SettingsModule> signatures_;
    std::unique_ptr<AccountNotes> notes_;
    std::unique_ptr<EmptyLine> empty_;
    std::unique_ptr<SettingsModule> sending_;
    std::unique_ptr<SwitchRow> receipts_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace velmo
