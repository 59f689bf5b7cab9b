/*
 * Builds the accounts page from the settings model and keeps it in step through subscriptions. A
 * change of the account list runs updateAccounts(), which reuses the rows and label lists of
 * accounts still listed, while busy and capability changes only restyle the rows or the add line.
 * Button presses spawn tasks or call the settings, and their results come back through the same
 * observables, so the widgets hold no account state of their own beyond the last summary.
 */
#include "app/settings/accounts_section.hpp"

#include "app/design/control_button.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/text_fonts.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/settings/gmail_labels_settings_list.hpp"
#include "app/settings/settings_blocks.hpp"
#include "app/settings/settings_tray_host.hpp"
#include "platform/async/task.hpp"
#include "ui/accounts/account_row_state.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/spacing.hpp"
#include "ui/design/text_style.hpp"
#include "ui/labels/gmail_labels_model.hpp"

namespace velmo {
namespace {

// Takes text out of what assistive technologies read while it stays on screen, for words another
// element already carries.
void hideFromAccessibility(Gtk::Widget& widget) {
    gtk_accessible_update_state(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
}

}  // namespace

// Builds every control once; update() later changes only their content. The name field is filled
// here and not in update(), so a new summary or busy state does not overwrite what is being typed.
AccountRow::AccountRow(AccountSummary account, std::shared_ptr<SettingsModel> settings, asio::any_io_executor main,
                       bool isNarrow)
    : Gtk::Box(Gtk::Orientation::VERTICAL, static_cast<int>(Spacing::s2)),
      account_(std::move(account)),
      settings_(std::move(settings)),
      main_(std::move(main)),
      statusBlock_(Gtk::Orientation::VERTICAL, 2),
      buttons_(Gtk::Orientation::HORIZONTAL, static_cast<int>(Spacing::s2)),
      caption_("Short name") {
    address_.set_xalign(0);
    address_.set_single_line_mode(true);
    address_.set_ellipsize(Pango::EllipsizeMode::MIDDLE);
    applyTextStyle(address_, TextStyle::rowSubject);
    address_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));
    status_.set_xalign(0);
    status_.set_single_line_mode(true);
    status_.set_ellipsize(Pango::EllipsizeMode::END);
    applyTextStyle(status_, TextStyle::metadata);
    // The block speaks for both lines.
    hideFromAccessibility(address_);
    hideFromAccessibility(status_);
    statusBlock_.append(address_);
    statusBlock_.append(status_);
    statusBlock_.set_hexpand(true);

    signIn_ = std::make_unique<ControlButton>(
        ControlButtonRole::outline,
        [this] {
            // The task copies the settings pointer and the id instead of holding the row, which
            // may be destroyed by a list change while the sign-in runs.
            Task::spawn(main_, [settings = settings_, id = account_.id]() -> asio::awaitable<void> {
                co_await settings->reauthorize(id);
            });
        },
        "Sign in");
    remove_ = std::make_unique<ControlButton>(
        ControlButtonRole::outline,
        [this] { settings_->toggleTray(SettingsModel::Tray::removeAccount(account_.id)); },
        "Remove");
    settingsTrayAnchor(*remove_, SettingsModel::Tray::removeAccount(account_.id));
    buttons_.append(*signIn_);
    buttons_.append(*remove_);
    buttons_.set_valign(Gtk::Align::CENTER);
    line_.append(statusBlock_);
    line_.append(buttons_);
    append(line_);

    caption_.set_xalign(0);
    applyTextStyle(caption_, TextStyle::metadata);
    caption_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
    hideFromAccessibility(caption_);
    append(caption_);
    // Each edit is stored at once, with account_ read at that moment, so a summary replaced by
    // setAccount() is the one used.
    nameField_ = std::make_unique<WellField>(WellField::Options{
        .label = "Short name for " + account_.email,
        .prompt = "Work",
        .onChange =
            [this](const std::string& name) { withoutAnimation([&] { settings_->setDisplayName(name, account_); }); },
    });
    append(*nameField_);
    nameField_->setText(settings_->displayName(account_));

    setNarrow(isNarrow);
    // Subscribed only after all controls exist, since update() touches the labels, both buttons
    // and the status block. The call below sets the first state.
    subscriptions_.push_back(settings_->busyAccount().subscribe([this] { update(); }));
    subscriptions_.push_back(settings_->accountCapabilities().subscribe([this] { update(); }));
    update();
}

AccountRow::~AccountRow() = default;

// Called for each kept row at every list change, so an equal summary returns before any widget is
// touched.
void AccountRow::setAccount(AccountSummary account) {
    if (account == account_) return;
    account_ = std::move(account);
    update();
}

// Narrow stacks the buttons beneath the address, aligned to the start; wide puts them beside it at
// the end, where the expanding status block pushes them.
void AccountRow::setNarrow(bool isNarrow) {
    line_.set_orientation(isNarrow ? Gtk::Orientation::VERTICAL : Gtk::Orientation::HORIZONTAL);
    line_.set_spacing(static_cast<int>(isNarrow ? Spacing::s2 : Spacing::s3));
    buttons_.set_halign(isNarrow ? Gtk::Align::START : Gtk::Align::END);
}

void AccountRow::update() {
    const AccountRowState state =
        accountRowState(account_, settings_->busyAccount().get(), settings_->accountCapabilities().get());
    address_.set_text(account_.email);
    address_.set_tooltip_text(account_.email);
    status_.set_text(std::string(state.status));
    // The colour is a CSS class, and classes add up. Without this, a row going from "Up to date"
    // to "Needs you to sign in again" would carry both the tertiary and the secondary text colour.
    if (!statusClass_.empty()) status_.remove_css_class(statusClass_);
    statusClass_ = GtkTokenSheet::foregroundClass(state.statusColour);
    status_.add_css_class(statusClass_);
    // Both labels are hidden from assistive technologies, so the block has to carry their text:
    // the address as its label, the status as its description. It is renewed with each update to
    // match them.
    gtk_accessible_update_property(GTK_ACCESSIBLE(statusBlock_.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   account_.email.c_str(), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                   std::string(state.status).c_str(), -1);
    signIn_->set_visible(state.showsSignIn);
    const std::string removeName = "Remove " + account_.email;
    gtk_accessible_update_property(GTK_ACCESSIBLE(remove_->button().button().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   removeName.c_str(), -1);
    // Applies to the whole row, so both buttons and the name field are disabled together.
    set_sensitive(!state.isDisabled);
}

AccountsSection::AccountsSection(std::shared_ptr<SettingsModel> settings, Environment environment)
    : Gtk::Box(Gtk::Orientation::VERTICAL, static_cast<int>(Spacing::s4)),
      settings_(std::move(settings)),
      environment_(std::move(environment)),
      module_(std::make_unique<SettingsModule>()),
      addLine_(Gtk::Orientation::HORIZONTAL, static_cast<int>(Spacing::s3)) {
    append(*module_);

    add_ = std::make_unique<ControlButton>(
        ControlButtonRole::outline,
        [this] {
            // Like a row's sign-in, the task holds the settings and not the section, which may
            // close before the account is added.
            Task::spawn(environment_.main,
                        [settings = settings_]() -> asio::awaitable<void> { co_await settings->addAccount(); });
        },
        "Add account");
    explanation_.set_xalign(0);
    explanation_.set_wrap(true);
    explanation_.set_hexpand(true);
    applyTextStyle(explanation_, TextStyle::metadata);
    explanation_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
    addLine_.append(*add_);
    addLine_.append(explanation_);
    append(addLine_);

    subscriptions_.push_back(settings_->accounts().subscribe([this] { updateAccounts(); }));
    subscriptions_.push_back(settings_->isAddingAccount().subscribe([this] { updateAddLine(); }));
    subscriptions_.push_back(settings_->accountCapabilities().subscribe([this] { updateAddLine(); }));
    updateAccounts();
    updateAddLine();
}

// The subscriptions go first, so no model change can rebuild the list during teardown. Then the
// widgets leave the box while the entries that own them still exist; the members are destroyed
// only after this body.
AccountsSection::~AccountsSection() {
    subscriptions_.clear();
    Gtk::Box& content = module_->content();
    while (Gtk::Widget* child = content.get_first_child()) content.remove(*child);
}

// Empties the box and fills it again in the settings' order, moving the entries of known ids
// across. From accounts 1 and 2 to 2 alone, entry 2 moves to the new map with its row and typed
// text, and entry 1 stays behind in the old map. Removing a widget from the box does not destroy
// it, as the entry owns it.
void AccountsSection::updateAccounts() {
    const std::vector<AccountSummary>& accounts = settings_->accounts().get();
    Gtk::Box& content = module_->content();
    while (Gtk::Widget* child = content.get_first_child()) content.remove(*child);

    std::map<std::string, Entry> kept;
    std::vector<std::string> ids;
    for (const AccountSummary& account : accounts) {
        // The first summary of an id wins. The check has to come before the lookup: the entry
        // found in entries_ has already been moved from, and its row would be null.
        if (kept.contains(account.id)) continue;  // one row per account
        ids.push_back(account.id);
        Entry entry;
        if (auto found = entries_.find(account.id); found != entries_.end()) {
            entry = std::move(found->second);
            entry.row->setAccount(account);
        } else {
            entry.row = std::make_unique<AccountRow>(account, settings_, environment_.main, environment_.isNarrow);
            entry.labels = std::make_unique<GmailLabelsSettingsList>(account.id, settings_, environment_.labels);
        }
        content.append(*entry.row);
        content.append(*entry.labels);
        kept.insert_or_assign(account.id, std::move(entry));
    }
    // Destroys the rows and label lists of accounts no longer listed, which left the box above.
    entries_ = std::move(kept);
    // A copy, because ids is still compared below and may be moved into watch().
    order_ = ids;

    if (accounts.empty()) {
        if (!empty_) empty_ = std::make_unique<EmptyLine>("No account is connected.");
        content.append(*empty_);
    } else {
        // The loop at the top has already taken the line out of the box.
        empty_.reset();
    }

    // The labels model keeps state for exactly the accounts listed, in their order.
    if (followed_ != ids) {
        // followed_ starts as none, which differs from an empty list, so the first run reaches the
        // labels model even without accounts. Later runs that change only a summary, such as its
        // sync state, leave the ids equal and do not call watch() again.
        followed_ = ids;
        if (environment_.labels) environment_.labels->watch(std::move(ids));
    }
}

void AccountsSection::updateAddLine() {
    const AddAccountLine line = addAccountLine(settings_->accountCapabilities().get(),
                                               settings_->isAddingAccount().get(), environment_.signInSetup);
    add_->setTitle(std::string(line.title));
    add_->set_sensitive(line.isEnabled);
    explanation_.set_visible(line.explanation.has_value());
    explanation_.set_text(line.explanation ? std::string(*line.explanation) : std::string());
}

void AccountsSection::setNarrow(bool isNarrow) {
    // Kept for rows made later, which read it in updateAccounts().
    environment_.isNarrow = isNarrow;
    for (auto& [id, entry] : entries_) entry.row->setNarrow(isNarrow);
}

std::vector<AccountRow*> AccountsSection::rows() const {
    std::vector<AccountRow*> rows;
    // The map sorts by id, so the shown order comes from order_. Both are replaced together in
    // updateAccounts(), so at() finds each id.
    for (const std::string& id : order_) rows.push_back(entries_.at(id).row.get());
    return rows;
}

GmailLabelsSettingsList* AccountsSection::labelsList(const std::string& accountID) const {
    const auto found = entries_.find(accountID);
    return found == entries_.end() ? nullptr : found->second.labels.get();
}

Gtk::Widget* AccountsSection::trayAnchor(const SettingsModel::Tray& tray) const {
    // Only the remove tray stands by a control of this page; a tray of another kind gets none, as
    // does one whose account has left the list.
    if (tray.kind != SettingsModel::Tray::Kind::removeAccount) return nullptr;
    const auto found = entries_.find(tray.id);
    if (found == entries_.end()) return nullptr;
    return &found->second.row->removeButton();
}

}  // namespace velmo
