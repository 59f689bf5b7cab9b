#include "app/settings/signature_section.hpp"

#include "app/design/control_button.hpp"
#include "app/design/text_fonts.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/settings/note_editors.hpp"
#include "app/settings/settings_blocks.hpp"
#include "platform/async/task.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/text_style.hpp"

namespace velmo {

namespace {

constexpr std::string_view kSendAs = "send-as ";
constexpr const char* kImport = "Use my Gmail signature";
constexpr const char* kImporting = "Reading from Gmail";

bool isAddressRow(const AccountSummary& row) { return row.id.starts_with(kSendAs); }

}  // namespace

std::vector<AccountSummary> signatureRows(const std::vector<AccountSummary>& accounts,
                                          const std::map<std::string, std::vector<std::string>>& aliases) {
    std::vector<AccountSummary> rows;
    for (const AccountSummary& account : accounts) {
        rows.push_back(account);
        const auto found = aliases.find(account.id);
        if (found == aliases.end()) continue;
        for (const std::string& address : found->second) {
            AccountSummary row;
            row.id = std::string(kSendAs) + account.id + " " + address;
            row.email = address;
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

std::optional<AccountSummary> signatureRowOwner(const AccountSummary& row, const std::vector<AccountSummary>& accounts) {
    if (!isAddressRow(row)) return std::nullopt;
    const std::string rest = row.id.substr(kSendAs.size());
    const std::string ownerID = rest.substr(0, rest.find(' '));
    for (const AccountSummary& account : accounts) {
        if (account.id == ownerID) return account;
    }
    return std::nullopt;
}

SignatureImportLine::SignatureImportLine(std::shared_ptr<SettingsModel> settings, AccountSummary account)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 12), settings_(std::move(settings)), account_(std::move(account)) {
    set_valign(Gtk::Align::CENTER);
    button_ = std::make_unique<ControlButton>(
        ControlButtonRole::outline,
        [this] {
            Task::spawn(settings_->mainExecutor(),
                        [settings = settings_, account = account_]() -> asio::awaitable<void> {
                            co_await settings->importSignature(account);
                        });
        },
        kImport);
    button_->set_valign(Gtk::Align::CENTER);
    append(*button_);
    imports_ = settings_->signatureImports().subscribe([this] { refresh(); });
    refresh();
}

SignatureImportLine::~SignatureImportLine() = default;

void SignatureImportLine::refresh() {
    const auto& imports = settings_->signatureImports().get();
    const auto found = imports.find(account_.id);
    const std::optional<SettingsModel::SignatureImport> state =
        found == imports.end() ? std::nullopt : std::optional(found->second);
    const bool running = state == SettingsModel::SignatureImport::running;
    button_->setTitle(running ? kImporting : kImport);
    button_->set_sensitive(!running);
    if (nothingFound_) remove(*nothingFound_);
    nothingFound_.reset();
    if (failure_) remove(*failure_);
    failure_.reset();
    if (state == SettingsModel::SignatureImport::nothingFound) {
        nothingFound_ = std::make_unique<Gtk::Label>("This account has no signature in Gmail.");
        nothingFound_->set_xalign(0);
        nothingFound_->set_wrap(true);
        applyTextStyle(*nothingFound_, TextStyle::metadata);
        nothingFound_->add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
        append(*nothingFound_);
    } else if (state == SettingsModel::SignatureImport::failed) {
        failure_ = std::make_unique<FailureLine>("Couldn’t read the signature. Try again.");
        append(*failure_);
    }
}

SignatureSection::SignatureSection(std::shared_ptr<SettingsModel> settings)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 16), settings_(std::move(settings)) {
    signatures_ = std::make_unique<SettingsModule>();
    append(*signatures_);

    sending_ = std::make_unique<SettingsModule>("Sending");
    receipts_ = std::make_unique<SwitchRow>(
        "Ask for a read receipt", "For new mail and answers. Some mail apps ask the reader. Gmail does not.",
        settings_->asksForReadReceipts(), std::nullopt, [weak = std::weak_ptr<SettingsModel>(settings_)](bool asks) {
            if (const auto settings = weak.lock()) withoutAnimation([&] { settings->setAsksForReadReceipts(asks); });
        });
    sending_->content().append(*receipts_);
    append(*sending_);

    subscriptions_.push_back(settings_->accounts().subscribe([this] { refreshRows(); }));
    subscriptions_.push_back(settings_->aliases().subscribe([this] { refreshRows(); }));
    subscriptions_.push_back(settings_->synced().subscribe([this] {
        receipts_->setOn(settings_->asksForReadReceipts());
        if (notes_) notes_->refresh();
    }));
    refreshRows();
}

SignatureSection::~SignatureSection() { subscriptions_.clear(); }

void SignatureSection::refreshRows() {
    Gtk::Box& content = signatures_->content();
    const std::vector<AccountSummary>& accounts = settings_->accounts().get();
    if (accounts.empty()) {
        if (notes_) content.remove(*notes_);
        notes_.reset();
        if (!empty_) {
            empty_ = std::make_unique<EmptyLine>("A signature belongs to an account. No account is connected.");
            content.append(*empty_);
        }
        return;
    }
    if (empty_) content.remove(*empty_);
    empty_.reset();
    std::vector<AccountSummary> rows = signatureRows(accounts, settings_->aliases().get());
    if (notes_) {
        notes_->setAccounts(std::move(rows));
        return;
    }
    // The closures read the model's accounts when they run, so an owner is always the current one.
    const std::weak_ptr<SettingsModel> weak = settings_;
    AccountNotes::Options options{
        .label = "Signature",
        .prompt = "Your name, and whatever should follow it",
        .emptyPreview = "No signature",
        .height = 112,
        .text =
            [weak](const AccountSummary& row) {
                const auto settings = weak.lock();
                return settings ? settings->signature(std::string_view(row.email)) : std::string();
            },
        .setText =
            [weak](const std::string& text, const AccountSummary& row) {
                const auto settings = weak.lock();
                if (!settings) return;
                if (isAddressRow(row) && signatureRowOwner(row, settings->accounts().get())) {
                    settings->setSignature(text, std::string_view(row.email));
                } else {
                    settings->setSignature(text, row);
                }
            },
        .promptFor = [weak](const AccountSummary& row) -> std::optional<std::string> {
            const auto settings = weak.lock();
            if (!settings) return std::nullopt;
            const auto owner = signatureRowOwner(row, settings->accounts().get());
            if (!owner) return std::nullopt;
            return "Empty uses the signature of " + owner->email;
        },
        .emptyPreviewFor = [weak](const AccountSummary& row) -> std::optional<std::string> {
            const auto settings = weak.lock();
            if (!settings || !signatureRowOwner(row, settings->accounts().get())) return std::nullopt;
            return std::string("Same as the account");
        },
        .accessory = [weak](const AccountSummary& row) -> std::unique_ptr<Gtk::Widget> {
            const auto settings = weak.lock();
            if (!settings || signatureRowOwner(row, settings->accounts().get())) return nullptr;
            if (!settings->canImportSignature(row)) return nullptr;
            return std::make_unique<SignatureImportLine>(settings, row);
        },
    };
    notes_ = std::make_unique<AccountNotes>(std::move(options), std::move(rows));
    content.append(*notes_);
}

}  // namespace velmo
