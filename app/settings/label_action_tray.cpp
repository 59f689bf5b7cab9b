#include "app/settings/label_action_tray.hpp"

#include <gtk/gtk.h>
#include <gtkmm/adjustment.h>

#include <algorithm>
#include <utility>

#include "app/design/control_button.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/subtle_scroller.hpp"
#include "app/design/switch_control.hpp"
#include "app/design/text_fonts.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/gtk/wrapper_role.hpp"
#include "app/settings/settings_blocks.hpp"
#include "platform/format/locale.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/text_style.hpp"
#include "ui/labels/gmail_labels_model.hpp"
#include "ui/labels/label_list_menus.hpp"
#include "ui/labels/label_tray_texts.hpp"
#include "ui/settings/settings_model.hpp"
#include "ui/listlayout/list_reveal.hpp"

namespace velmo {
namespace {

// The key caps name the keys the window hands these trays, in this desktop's words.
constexpr const char* kLabelTrayCancelKey = "Esc";
constexpr const char* kLabelTrayConfirmKey = "Enter";
constexpr const char* kLabelTrayDeleteAfterKey = "D";
constexpr int kMergeRowHeight = static_cast<int>(MergeTargetTrayLook::rowHeight);

using WeakLabels = std::weak_ptr<GmailLabelsModel>;
using LabelTrayAction = std::function<void()>;
using WeakSettings = std::weak_ptr<SettingsModel>;

// Every Cancel: the label tray and the settings tray it stands in both close.
LabelTrayAction cancelLabelTrayAction(const std::shared_ptr<GmailLabelsModel>& labels,
                                            const std::shared_ptr<SettingsModel>& settings) {
    return [weakLabels = WeakLabels(labels), weakSettings = WeakSettings(settings)] {
        withoutAnimation([&] {
            if (const auto held = weakLabels.lock()) held->closeLabelTray();
            if (const auto held = weakSettings.lock()) held->closeTray();
        });
    };
}

std::unique_ptr<ControlButton> labelTrayCancelButton(const std::shared_ptr<GmailLabelsModel>& labels,
                                                     const std::shared_ptr<SettingsModel>& settings) {
    return std::make_unique<ControlButton>(ControlButtonRole::quiet, cancelLabelTrayAction(labels, settings), "Cancel",
                                           kLabelTrayCancelKey);
}

LabelTrayAction confirmLabelTrayAction(const std::shared_ptr<GmailLabelsModel>& labels) {
    return [weak = WeakLabels(labels)] {
        if (const auto held = weak.lock()) withoutAnimation([&] { held->confirmLabelTray(); });
    };
}

void nameLabelTrayPart(Gtk::Widget& widget, const std::string& name) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, name.c_str(), -1);
}

// A label of the row, heard through the row's own name.
Gtk::Label* mergeRowText(const TextStyle& style, ColorToken color, bool monospacedDigits) {
    auto* label = Gtk::make_managed<Gtk::Label>();
    applyTextStyle(*label, style, monospacedDigits);
    label->add_css_class(GtkTokenSheet::foregroundClass(color));
    label->set_single_line_mode(true);
    label->set_xalign(0);
    gtk_accessible_update_state(GTK_ACCESSIBLE(label->gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
    return label;
}

template <class Tray>
Tray* shownAs(const std::unique_ptr<Gtk::Widget>& shown) {
    return dynamic_cast<Tray*>(shown.get());
}

}  // namespace

RenameLabelTray::RenameLabelTray(std::shared_ptr<GmailLabelsModel> labels, std::shared_ptr<SettingsModel> settings,
                                 std::string accountID, std::string labelID)
    : Glib::ObjectBase("VelmoRenameLabelTray"),
      labels_(std::move(labels)),
      accountID_(std::move(accountID)),
      labelID_(std::move(labelID)) {
    const RenameTrayLook look = renameTrayLook(labels_->overview(accountID_, labelID_), "");
    field_ = std::make_unique<WellField>(WellField::Options{
        .label = "New name",
        .prompt = look.prompt,
        // Enter submits even what the button refuses: the model answers an unchanged or blank name.
        .onSubmit = confirmLabelTrayAction(labels_),
        .onChange =
            [weak = WeakLabels(labels_)](const std::string& text) {
                if (const auto held = weak.lock()) held->updateRenameDraft(text);
            },
    });
    cancel_ = labelTrayCancelButton(labels_, settings);
    rename_ = std::make_unique<ControlButton>(ControlButtonRole::primary, confirmLabelTrayAction(labels_), "Rename",
                                              kLabelTrayConfirmKey);
    setContent(*field_);
    addButton(*cancel_);
    addButton(*rename_);
    setInitialFocus(&field_->entry());
}

RenameLabelTray::~RenameLabelTray() { dropParts(); }

void RenameLabelTray::refresh(const std::string& draft) {
    const RenameTrayLook look = renameTrayLook(labels_->overview(accountID_, labelID_), draft);
    show(look.title, look.detail, labels_->trayProblem.get(), false);
    if (field_->text() != draft) field_->setText(draft);
    if (field_->entry().get_placeholder_text().raw() != look.prompt) field_->entry().set_placeholder_text(look.prompt);
    rename_->set_sensitive(look.canRename);
}

MergeTargetTray::MergeTargetTray(std::shared_ptr<GmailLabelsModel> labels, std::shared_ptr<SettingsModel> settings,
                                 std::string accountID, std::string labelID)
    : Glib::ObjectBase("VelmoMergeTargetTray"),
      labels_(std::move(labels)),
      accountID_(std::move(accountID)),
      labelID_(std::move(labelID)),
      integers_(NumberFormatter::integer(Locale::current())) {
    list_.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    list_.set_propagate_natural_height(false);
    useSubtleScroller(list_);
    column_.set_valign(Gtk::Align::START);
    list_.set_child(column_);
    nameScroller(list_, "Labels");
    cancel_ = labelTrayCancelButton(labels_, settings);
    choose_ = std::make_unique<ControlButton>(ControlButtonRole::primary, confirmLabelTrayAction(labels_), "Choose",
                                              kLabelTrayConfirmKey);
    setContent(list_);
    addButton(*cancel_);
    addButton(*choose_);
}

MergeTargetTray::~MergeTargetTray() {
    for (Row& row : rows_) column_.remove(*row.button);
    rows_.clear();
    list_.unset_child();
    dropParts();
}

void MergeTargetTray::rebuildRows(const std::vector<std::string>& ids) {
    for (Row& row : rows_) {
        column_.remove(*row.button);
        // The button may be the one whose click is being handled.
        leavingRows_.release(std::make_unique<Row>(std::move(row)));
    }
    rows_.clear();
    for (const std::string& id : ids) {
        Row row{.labelID = id};
        row.line = std::make_unique<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
        row.name = mergeRowText(TextStyle::rowSubject, ColorToken::textPrimary, false);
        row.name->set_ellipsize(Pango::EllipsizeMode::MIDDLE);
        auto* spacer = Gtk::make_managed<Gtk::Box>();
        spacer->set_hexpand(true);
        spacer->set_size_request(8, -1);
        row.count = mergeRowText(TextStyle::metadata, ColorToken::textTertiary, true);
        row.line->append(*row.name);
        row.line->append(*spacer);
        row.line->append(*row.count);
        row.line->set_margin_start(8);
        row.line->set_margin_end(8);
        row.line->set_size_request(-1, kMergeRowHeight);
        row.button = std::make_unique<StyledButton>(
            RowButtonStyle{.isSelected = false, .showsFocusRing = std::nullopt, .radius = 8, .hugsLabel = true},
            *row.line);
        // The highlight is the keyboard's way through the rows; they only take clicks.
        row.button->button().set_focusable(false);
        row.button->button().set_focus_on_click(false);
        row.button->set_size_request(-1, kMergeRowHeight);
        row.button->signalClicked().connect([weak = WeakLabels(labels_), id] {
            if (const auto held = weak.lock()) withoutAnimation([&] { held->chooseMergeTarget(id); });
        });
        column_.append(*row.button);
        rows_.push_back(std::move(row));
    }
}

void MergeTargetTray::refresh(const std::optional<std::string>& highlighted) {
    const std::vector<LabelOverview> targets = labels_->mergeCandidates(accountID_, labelID_);
    std::vector<std::string> ids;
    ids.reserve(targets.size());
    for (const LabelOverview& target : targets) ids.push_back(target.labelID);
    const bool sameRows = std::equal(ids.begin(), ids.end(), rows_.begin(), rows_.end(),
                                     [](const std::string& id, const Row& row) { return id == row.labelID; });
    if (!sameRows) rebuildRows(ids);
    for (std::size_t i = 0; i < targets.size(); ++i) {
        Row& row = rows_[i];
        const std::string count = threadCountText(targets[i].threadCount, integers_);
        if (row.name->get_text().raw() != targets[i].name) row.name->set_text(targets[i].name);
        if (row.count->get_text().raw() != count) row.count->set_text(count);
        nameLabelTrayPart(row.button->button(), targets[i].name + ", " + count);
    }

    const MergeTargetTrayLook look =
        mergeTargetTrayLook(labels_->overview(accountID_, labelID_), targets.size(), highlighted.has_value());
    show(look.title, look.detail, labels_->trayProblem.get(), false);
    const int height = static_cast<int>(look.listHeight);
    list_.set_visible(height > 0);
    list_.set_min_content_height(height);
    list_.set_max_content_height(height);
    choose_->set_sensitive(look.canChoose);
    showHighlight(highlighted);
}

void MergeTargetTray::showHighlight(const std::optional<std::string>& highlighted) {
    for (Row& row : rows_) {
        const bool selected = highlighted == row.labelID;
        row.button->setStyle(
            RowButtonStyle{.isSelected = selected, .showsFocusRing = std::nullopt, .radius = 8, .hugsLabel = true});
        GtkAccessible* node = GTK_ACCESSIBLE(row.button->button().gobj());
        if (selected) {
            gtk_accessible_update_state(node, GTK_ACCESSIBLE_STATE_SELECTED, TRUE, -1);
        } else {
            gtk_accessible_reset_state(node, GTK_ACCESSIBLE_STATE_SELECTED);
        }
    }
    // Only a move of the highlight to a row scrolls, never the first showing.
    const bool moved = shownHighlight_.has_value() && *shownHighlight_ != highlighted && highlighted.has_value();
    shownHighlight_ = highlighted;
    if (!moved) return;
    const auto found = std::find_if(rows_.begin(), rows_.end(), [&](const Row& row) { return row.labelID == *highlighted; });
    if (found == rows_.end()) return;
    const auto adjustment = list_.get_vadjustment();
    const double top = static_cast<double>(found - rows_.begin()) * MergeTargetTrayLook::rowHeight;
    const double width = list_.get_width();
    const std::optional<double> scrolled =
        ListReveal::scrollTop({{0, top}, {width, MergeTargetTrayLook::rowHeight}},
                              {{0, adjustment->get_value()}, {width, adjustment->get_page_size()}}, 0, 0);
    if (scrolled) adjustment->set_value(*scrolled);
}

MergeConfirmTray::MergeConfirmTray(std::shared_ptr<GmailLabelsModel> labels, std::shared_ptr<SettingsModel> settings,
                                   std::string accountID, std::string labelID, std::string targetID)
    : Glib::ObjectBase("VelmoMergeConfirmTray"),
      labels_(std::move(labels)),
      accountID_(std::move(accountID)),
      labelID_(std::move(labelID)),
      targetID_(std::move(targetID)) {
    const MergeConfirmTrayLook look = mergeConfirmTrayLook(labels_->overview(accountID_, labelID_),
                                                           labels_->overview(accountID_, targetID_), false);
    styleAskingTrayText(deleteText_, TextStyle::rowSubject, ColorToken::textPrimary);
    deleteText_.set_lines(2);
    deleteText_.set_ellipsize(Pango::EllipsizeMode::END);
    deleteText_.set_valign(Gtk::Align::CENTER);
    // The switch is named by the same words.
    gtk_accessible_update_state(GTK_ACCESSIBLE(deleteText_.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
    spacer_.set_hexpand(true);
    spacer_.set_size_request(8, -1);
    key_ = std::make_unique<KeyHint>(kLabelTrayDeleteAfterKey, KeyHintStyle::chip);
    key_->set_valign(Gtk::Align::CENTER);
    switch_ = std::make_unique<SwitchControl>(look.deleteAfterText, false, [weak = WeakLabels(labels_)](bool) {
        if (const auto held = weak.lock()) withoutAnimation([&] { held->toggleDeleteAfter(); });
    });
    switch_->set_valign(Gtk::Align::CENTER);
    line_.append(deleteText_);
    line_.append(spacer_);
    line_.append(*key_);
    line_.append(*switch_);
    cancel_ = labelTrayCancelButton(labels_, settings);
    merge_ = std::make_unique<ControlButton>(look.confirmRole, confirmLabelTrayAction(labels_), look.confirmTitle,
                                             kLabelTrayConfirmKey);
    setContent(line_);
    addButton(*cancel_);
    addButton(*merge_);
}

MergeConfirmTray::~MergeConfirmTray() {
    line_.remove(*switch_);
    line_.remove(*key_);
    line_.remove(spacer_);
    line_.remove(deleteText_);
    dropParts();
}

void MergeConfirmTray::refresh(bool deleteAfter) {
    const MergeConfirmTrayLook look = mergeConfirmTrayLook(labels_->overview(accountID_, labelID_),
                                                           labels_->overview(accountID_, targetID_), deleteAfter);
    show(look.title, look.detail, labels_->trayProblem.get(), look.isDanger);
    if (deleteText_.get_text().raw() != look.deleteAfterText) deleteText_.set_text(look.deleteAfterText);
    switch_->setOn(deleteAfter);
    const ButtonStyle role = RoleButtonLabelStyle{look.confirmRole, false};
    if (merge_->button().style() != role) merge_->button().setStyle(role);
    if (merge_->title().title() != look.confirmTitle) merge_->setTitle(look.confirmTitle);
}

DeleteLabelTray::DeleteLabelTray(const std::shared_ptr<GmailLabelsModel>& labels,
                                 const std::shared_ptr<SettingsModel>& settings, std::string accountID,
                                 std::string labelID)
    : Glib::ObjectBase("VelmoDeleteLabelTray"),
      ConfirmTray(
          deleteLabelTrayTexts(labels->overview(accountID, labelID)).title,
          deleteLabelTrayTexts(std::nullopt).detail, deleteLabelTrayTexts(std::nullopt).confirmTitle,
          cancelLabelTrayAction(labels, settings), confirmLabelTrayAction(labels)),
      accountID_(std::move(accountID)),
      labelID_(std::move(labelID)) {}

LabelActionTray::LabelActionTray(std::shared_ptr<GmailLabelsModel> labels, std::shared_ptr<SettingsModel> settings)
    : Glib::ObjectBase("VelmoLabelActionTray"), labels_(std::move(labels)), settings_(std::move(settings)) {
    subscriptions_.push_back(labels_->labelTray.subscribe([this] {
        refresh();
        // The model closed its tray itself (a success, Enter on the unchanged name): the settings
        // tray it stood in goes too, or the window would keep catching a click for a tray unseen.
        const auto& open = settings_->tray().get();
        if (!labels_->labelTray.get() && open && open->kind == SettingsModel::Tray::Kind::label) settings_->closeTray();
    }));
    subscriptions_.push_back(labels_->trayProblem.subscribe([this] { refresh(); }));
    subscriptions_.push_back(labels_->labels.subscribe([this] { refresh(); }));
    refresh();
}

LabelActionTray::~LabelActionTray() {
    subscriptions_.clear();
    setChild(nullptr);
    shown_.reset();
    leaving_.clear();
}

RenameLabelTray* LabelActionTray::renameTray() const noexcept { return shownAs<RenameLabelTray>(shown_); }
MergeTargetTray* LabelActionTray::mergeTargetTray() const noexcept { return shownAs<MergeTargetTray>(shown_); }
MergeConfirmTray* LabelActionTray::mergeConfirmTray() const noexcept { return shownAs<MergeConfirmTray>(shown_); }
DeleteLabelTray* LabelActionTray::deleteTray() const noexcept { return shownAs<DeleteLabelTray>(shown_); }

void LabelActionTray::refresh() {
    const std::optional<LabelTray>& tray = labels_->labelTray.get();
    // The step and what it acts on; a delete tray's texts are fixed once made, so its name counts.
    std::string key;
    if (tray) {
        if (const auto* rename = std::get_if<LabelTray::Rename>(&tray->value)) {
            key = "rename\n" + rename->accountID + "\n" + rename->labelID;
        } else if (const auto* merge = std::get_if<LabelTray::Merge>(&tray->value)) {
            key = (merge->target ? "merge\n" + *merge->target : std::string("choose")) + "\n" + merge->accountID +
                  "\n" + merge->labelID;
        } else if (const auto* remove = std::get_if<LabelTray::Delete>(&tray->value)) {
            key = "delete\n" + remove->accountID + "\n" + remove->labelID + "\n" +
                  deleteLabelTrayTexts(labels_->overview(remove->accountID, remove->labelID)).title;
        }
    }
    if (key != shownKey_) {
        shownKey_ = key;
        setChild(nullptr);
        // The tray that goes may be the one whose button is being handled.
        leaving_.release(std::move(shown_));
        if (tray) {
            if (const auto* rename = std::get_if<LabelTray::Rename>(&tray->value)) {
                shown_ = std::make_unique<RenameLabelTray>(labels_, settings_, rename->accountID, rename->labelID);
            } else if (const auto* merge = std::get_if<LabelTray::Merge>(&tray->value)) {
                if (merge->target) {
                    shown_ = std::make_unique<MergeConfirmTray>(labels_, settings_, merge->accountID, merge->labelID,
                                                                *merge->target);
                } else {
                    shown_ = std::make_unique<MergeTargetTray>(labels_, settings_, merge->accountID, merge->labelID);
                }
            } else if (const auto* remove = std::get_if<LabelTray::Delete>(&tray->value)) {
                shown_ = std::make_unique<DeleteLabelTray>(labels_, settings_, remove->accountID, remove->labelID);
            }
        }
        setChild(shown_.get());
    }
    if (!tray) return;
    if (auto* rename = renameTray()) rename->refresh(std::get<LabelTray::Rename>(tray->value).draft);
    if (auto* choosing = mergeTargetTray()) choosing->refresh(std::get<LabelTray::Merge>(tray->value).highlighted);
    if (auto* confirming = mergeConfirmTray()) confirming->refresh(std::get<LabelTray::Merge>(tray->value).deleteAfter);
    if (auto* deleting = deleteTray()) deleting->setProblem(labels_->trayProblem.get());
}

}  // namespace velmo
