#include "app/trays/whats_new_tray.hpp"

#include <gtk/gtk.h>

#include <exception>
#include <utility>
#include <variant>

#include "app/design/control_button.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/text_fonts.hpp"
#include "platform/log/logger.hpp"
#include "platform/process/system_url_opener.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/update/update_build_settings.hpp"
#include "ui/whatsnew/whats_new_model.hpp"

namespace velmo {
namespace {

const Logger& whatsNewTrayLog() {
    static const Logger logger("velmo", "WhatsNew");
    return logger;
}

std::string whatsNewTrayTitle(const InboxModel& model) {
    const auto& news = *model.whatsNew;
    return news ? news->title() : std::string("What\u2019s new");
}

void colourAsPrimaryText(Gtk::Widget& widget) {
    widget.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));
}

}  // namespace

std::optional<Url> WhatsNewTray::journalURL() {
    static const std::optional<Url> journal = [] () -> std::optional<Url> {
        auto parsed = Url::parse(builtJournalUrl());
        if (!parsed || (parsed->scheme() != std::optional<std::string>("https") && parsed->scheme() != std::optional<std::string>("http"))) {
            return std::nullopt;
        }
        return parsed;
    }();
    return journal;
}

WhatsNewTray::WhatsNewTray(std::shared_ptr<InboxModel> model, std::shared_ptr<UrlOpener> opener,
                           std::optional<Url> journal)
    : Glib::ObjectBase("VelmoWhatsNewTray"),
      TrayPanel(std::make_unique<Gtk::Box>(Gtk::Orientation::VERTICAL, 4), whatsNewTrayTitle(*model), width),
      model_(std::move(model)),
      opener_(std::move(opener)),
      journal_(opener_ ? std::move(journal) : std::nullopt) {
    column().set_halign(Gtk::Align::FILL);

    g_object_set(title_.gobj(), "accessible-role", GTK_ACCESSIBLE_ROLE_HEADING, nullptr);
    applyTextStyle(title_, TextStyle::threadSubject);
    colourAsPrimaryText(title_);
    title_.set_wrap(true);
    title_.set_xalign(0);
    title_.set_margin_start(12);
    title_.set_margin_end(12);
    title_.set_margin_top(8);
    title_.set_margin_bottom(8);
    column().append(title_);
    column().append(rowsBox_);

    footer_.set_margin_top(8);
    footer_.set_size_request(-1, 28);
    if (journal_) {
        allChanges_ = std::make_unique<ControlButton>(
            ControlButtonRole::quiet,
            [this] {
                try {
                    opener_->open(*journal_);
                } catch (const std::exception& error) {
                    // The browser could not be started; the tray stays as it was.
                    whatsNewTrayLog().error("The journal could not be opened: %{public}s", std::string_view(error.what()));
                }
            },
            "All changes");
        gtk_accessible_update_property(GTK_ACCESSIBLE(allChanges_->gobj()), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                       "Opens the journal in your browser", -1);
        allChanges_->set_valign(Gtk::Align::CENTER);
        footer_.append(*allChanges_);
    }
    footerSpacer_.set_hexpand(true);
    footerSpacer_.set_size_request(16, -1);
    footer_.append(footerSpacer_);
    escape_ = std::make_unique<KeyHint>("Esc", KeyHint::Style::chip);
    escape_->set_valign(Gtk::Align::CENTER);
    escape_->set_margin_end(8);
    footer_.append(*escape_);
    column().append(footer_);

    subscriptions_.push_back(model_->whatsNew.subscribe([this] { refresh(); }));
    refresh();
}

WhatsNewTray::~WhatsNewTray() = default;

Gtk::Box& WhatsNewTray::column() { return static_cast<Gtk::Box&>(content()); }

void WhatsNewTray::refresh() {
    const std::shared_ptr<WhatsNewModel> news = *model_->whatsNew;
    const std::string title = whatsNewTrayTitle(*model_);
    title_.set_text(news ? title : std::string());
    setLabel(title);
    lines_ = news ? news->lines.subscribe([this] { refresh(); }) : Subscription();

    for (const auto& row : rows_) rowsBox_.remove(*row);
    rows_.clear();
    rowParts_.clear();
    if (!news) return;
    for (const ReleaseNote& note : *news->lines) {
        auto row = std::make_unique<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 12);
        row->set_valign(Gtk::Align::BASELINE);
        row->set_margin_start(12);
        row->set_margin_end(12);
        row->set_margin_top(4);
        row->set_margin_bottom(4);
        auto text = std::make_unique<Gtk::Label>(note.text);
        applyTextStyle(*text, TextStyle::rowSubject);
        colourAsPrimaryText(*text);
        text->set_wrap(true);
        text->set_xalign(0);
        text->set_hexpand(true);
        text->set_valign(Gtk::Align::BASELINE);
        row->append(*text);
        // One element for assistive technologies: the note, then its key.
        std::string spoken = note.text;
        rowParts_.push_back(std::move(text));
        if (note.key) {
            auto key = std::make_unique<KeyHint>(*note.key, KeyHint::Style::chip);
            // The row's spacing of 12 keeps the chip more than 8 clear of the text.
            key->set_valign(Gtk::Align::BASELINE);
            row->append(*key);
            spoken += ", " + *note.key;
            rowParts_.push_back(std::move(key));
        }
        gtk_accessible_update_property(GTK_ACCESSIBLE(row->gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, spoken.c_str(), -1);
        rowsBox_.append(*row);
        rows_.push_back(std::move(row));
    }
}

std::unique_ptr<Gtk::Widget> makeWhatsNewTray(const std::shared_ptr<InboxModel>& model, const InboxTray& tray) {
    if (!std::holds_alternative<InboxTray::WhatsNew>(tray.value)) return nullptr;
    static const auto browser = std::make_shared<SystemUrlOpener>();
    return std::make_unique<WhatsNewTray>(model, browser, WhatsNewTray::journalURL());
}

}  // namespace velmo
