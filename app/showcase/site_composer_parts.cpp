/*
 * Builds still pictures of the rewrite tray and the reply card out of the application's own
 * widgets. The tray is laid out once from the values it is given. The card has two sources: field
 * buttons, body, quote line and icon states come from the session copied at construction, while
 * `refresh` rebuilds the recipient chips and the send state from the live model. Rows and chips
 * are owned by members, not by the containers they sit in, which decides the order of teardown.
 * Buttons are silenced last, once the tree is complete, and again on each `refresh`.
 */
#include "app/showcase/site_composer_parts.hpp"

#include <pango/pango.h>

#include "app/composer/composer_row.hpp"
#include "app/composer/recipient_chip.hpp"
#include "app/composer/send_button.hpp"
#include "app/design/flow_layout.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/text_fonts.hpp"
#include "app/showcase/detail/site_commands.hpp"
#include "app/showcase/detail/site_drawing.hpp"
#include "app/showcase/site_field_text.hpp"
#include "app/trays/tray_panel.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/design/gtk_token_sheet.hpp"

namespace velmo {
namespace {

// The colour class is added without taking an earlier one away, so a label is to be styled once.
void styleSized(Gtk::Label& label, double size, ColorToken colour) {
    applyTextStyleSized(label, TextStyle::rowSubject, size);
    label.add_css_class(GtkTokenSheet::foregroundClass(colour));
}

// Body text's extra line spacing, which a label only takes as an absolute line height.
void spaceLines(Gtk::Label& label, const TextStyle& style) {
    // Setting attributes replaces the label's whole list, so the line height goes into a copy that
    // keeps what is already there. Copying a missing list gives null, hence the new one.
    PangoAttrList* attributes = pango_attr_list_copy(gtk_label_get_attributes(label.gobj()));
    if (attributes == nullptr) attributes = pango_attr_list_new();
    // With a size of 13 and a spacing of 3 this gives 18.6, which is 19046 in Pango units of
    // 1/1024, the fraction cut off.
    const double lineHeight = style.size() * 1.2 + style.lineSpacing();
    pango_attr_list_insert(attributes, pango_attr_line_height_new_absolute(static_cast<int>(lineHeight * PANGO_SCALE)));
    gtk_label_set_attributes(label.gobj(), attributes);
    // The list took over the inserted attribute and the label holds its own reference, so this
    // drops just the one held here.
    pango_attr_list_unref(attributes);
}

std::unique_ptr<StyledButton> siteIconButton(Icon icon, bool isActive, const std::string& name) {
    return std::make_unique<StyledButton>(IconButtonStyle{icon, 20, 28, isActive, true}, name);
}

}  // namespace

SiteRewriteTray::SiteRewriteTray(std::vector<SiteParts::Alternative> alternatives, std::optional<std::string> notes)
    : notes_(std::move(notes)),
      field_(std::make_unique<SiteFieldText>("", "What to change, such as shorter", TextStyle::rowSubject, false)) {
    auto column = std::make_unique<Gtk::Box>(Gtk::Orientation::VERTICAL, 4);
    // 384 is a least width; -1 leaves the height to the content.
    column->set_size_request(width, -1);
    field_->set_margin_start(12);
    field_->set_margin_end(12);
    field_->set_valign(Gtk::Align::CENTER);
    // 18 is half of the height of 36 set below, so the field's ends are half circles.
    fieldGround_ = std::make_unique<detail::SiteGround>(*field_, ColorToken::surfaceField, 18);
    fieldGround_->set_size_request(-1, 36);
    column->append(*fieldGround_);

    for (std::size_t index = 0; index < alternatives.size(); ++index) {
        auto& alternative = alternatives[index];
        Row row;
        row.isHighlighted = index == 0;
        row.line = std::make_unique<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 12);
        row.line->set_baseline_position(Gtk::BaselinePosition::TOP);
        row.texts = std::make_unique<Gtk::Box>(Gtk::Orientation::VERTICAL, 4);
        row.texts->set_hexpand(true);
        // Without a title `row.title` stays null and the text stands alone in its box.
        if (alternative.title) {
            row.title = std::make_unique<Gtk::Label>(*alternative.title);
            styleSized(*row.title, 12, ColorToken::textTertiary);
            row.title->set_xalign(0);
            row.texts->append(*row.title);
        }
        row.text = std::make_unique<Gtk::Label>(alternative.text);
        styleSized(*row.text, 13, ColorToken::textPrimary);
        row.text->set_xalign(0);
        row.text->set_wrap(true);
        row.text->set_wrap_mode(Pango::WrapMode::WORD_CHAR);
        row.text->set_max_width_chars(1);  // wraps to the tray's width instead of widening it
        row.texts->append(*row.text);
        row.cap = std::make_unique<KeyHint>(std::string(SiteParts::returnKey), KeyHint::Style::chip);
        row.cap->set_opacity(row.isHighlighted ? 1 : 0);  // the others keep its room
        row.cap->set_valign(Gtk::Align::BASELINE);
        row.line->append(*row.texts);
        row.line->append(*row.cap);
        row.line->set_margin_start(12);
        row.line->set_margin_end(12);
        row.line->set_margin_top(8);
        row.line->set_margin_bottom(8);
        row.line->set_valign(Gtk::Align::CENTER);
        // Without a colour the ground paints nothing, but the row keeps the same least height as
        // the highlighted one.
        row.ground = std::make_unique<detail::SiteGround>(
            *row.line, row.isHighlighted ? std::optional(ColorToken::surfaceSelected) : std::nullopt, 20);
        row.ground->set_size_request(-1, 36);
        column->append(*row.ground);
        // The move transfers pointers and leaves the widgets at their addresses, so the ground's
        // hold on `line` stays good. `ground` is declared last in the row and is therefore
        // destroyed before `line`.
        rows_.push_back(std::move(row));
    }

    // The widgets of this line exist either way and join the column just when notes are set, the
    // same test that `notesLine` makes.
    if (notes_) {
        notesTitle_.set_text("Notes");
        styleSized(notesTitle_, 13, ColorToken::textPrimary);
        notesTitle_.set_single_line_mode(true);
        notesText_.set_text(*notes_);
        styleSized(notesText_, 12, ColorToken::textTertiary);
        notesText_.set_single_line_mode(true);
        notesText_.set_ellipsize(Pango::EllipsizeMode::END);
        notesText_.set_xalign(0);
        notesText_.set_hexpand(true);
        notesSpacer_.set_size_request(16, -1);
        notesLine_.append(notesTitle_);
        notesLine_.append(notesText_);
        notesLine_.append(notesSpacer_);
        notesLine_.set_margin_start(12);
        notesLine_.set_margin_end(12);
        notesLine_.set_size_request(-1, 36);
        column->append(notesLine_);
    }
    // The panel takes the column, but the column's children are members here. `panel_` is declared
    // last, so it is destroyed before those children.
    panel_ = std::make_unique<TrayPanel>(std::move(column), "Rewrite", std::nullopt);
    setChild(panel_.get());
    // Comes after `setChild`, as the walk starts at this widget and must reach any buttons the
    // panel brings.
    detail::silenceButtons(*this);
}

SiteRewriteTray::~SiteRewriteTray() { setChild(nullptr); }

SiteReplyCard::SiteReplyCard(SiteParts::ReplyCard card)
    : card_(std::move(card)), flow_(std::make_unique<FlowContainer>(4, 4)) {
    const auto& draft = card_.session.draft;

    flow_->set_hexpand(true);
    flow_->set_margin_top(2);
    flow_->set_margin_bottom(2);
    recipientsLine_.set_valign(Gtk::Align::START);
    recipientsLine_.append(*flow_);
    // One button for each field the session hides: two when both Cc and Bcc are hidden, none when
    // both show.
    for (const auto& title : SiteParts::fieldButtons(card_.session)) {
        auto button = std::make_unique<StyledButton>(QuietTextButtonStyle{}, title);
        buttonsBox_.append(*button);
        fieldButtons_.push_back(std::move(button));
    }
    buttonsBox_.set_size_request(-1, 28);
    buttonsBox_.set_valign(Gtk::Align::START);
    // A hidden child takes no room in a GTK box, so the line's spacing of 8 goes with it.
    buttonsBox_.set_visible(!fieldButtons_.empty());
    recipientsLine_.append(buttonsBox_);
    toRow_ = std::make_unique<ComposerRow>("To", recipientsLine_);
    toRow_->set_margin_start(16);
    toRow_->set_margin_end(16);
    toRow_->set_margin_top(8);
    toRow_->set_margin_bottom(4);
    column_.append(*toRow_);

    hairline_ = std::make_unique<detail::SiteHairline>();
    hairline_->set_margin_start(16);
    hairline_->set_margin_end(16);
    column_.append(*hairline_);

    body_ = std::make_unique<SiteFieldText>(draft.body, std::string(SiteParts::bodyPrompt(draft.kind)),
                                            TextStyle::body, true);
    spaceLines(*body_, TextStyle::body);
    // Keeps the text at the top when it is shorter than the least height of 72.
    body_->set_yalign(0);
    body_->set_valign(Gtk::Align::FILL);
    body_->set_size_request(-1, 72);
    body_->set_max_width_chars(1);  // grows downwards, never wider than the card
    body_->set_margin_start(16);
    body_->set_margin_end(16);
    body_->set_margin_top(12);
    body_->set_margin_bottom(12);
    column_.append(*body_);

    // Being appended is also the record that there is a quote: `quoteLine` tells it from the label
    // having a parent.
    if (const auto line = SiteParts::quoteLine(draft)) {
        quote_.set_text(*line);
        styleSized(quote_, 12, ColorToken::textTertiary);
        quote_.set_single_line_mode(true);
        quote_.set_ellipsize(Pango::EllipsizeMode::END);
        quote_.set_xalign(0);
        quote_.set_margin_start(16);
        quote_.set_margin_end(16);
        quote_.set_margin_bottom(8);
        column_.append(quote_);
    }

    attach_ = siteIconButton(Icon::attachment, false, "Attach files");
    commands_ = std::make_unique<detail::SiteCommands>();
    // An explicit false also stops an expanding child inside from making the commands expand. The
    // spacer can then take the spare width and push the last three parts to the end.
    commands_->set_hexpand(false);
    barSpacer_.set_hexpand(true);
    remind_ = siteIconButton(Icon::notifications, draft.remindAt.has_value(), "Remind me");
    later_ = siteIconButton(Icon::snooze, draft.scheduledFor.has_value(), "Send later");
    // Both actions are empty, so the button has nothing to run even apart from being silenced.
    send_ = std::make_unique<SendButton>("Send", [] {}, [] {});
    for (Gtk::Widget* part : std::initializer_list<Gtk::Widget*>{attach_.get(), commands_.get(), &barSpacer_,
                                                                 remind_.get(), later_.get(), send_.get()}) {
        part->set_valign(Gtk::Align::CENTER);
        bar_.append(*part);
    }
    bar_.set_margin_start(12);
    bar_.set_margin_end(12);
    bar_.set_margin_top(4);
    bar_.set_margin_bottom(12);
    column_.append(bar_);
    setChild(&column_);

    // Subscribed once the widgets are built, since `refresh` uses the chips' container and the
    // send button. The callback captures `this`; `subscriptions_` is declared last and so is the
    // first member to be released.
    const auto changed = [this] { refresh(); };
    subscriptions_.push_back(card_.model->session.subscribe(changed));
    subscriptions_.push_back(card_.model->sendState.subscribe(changed));
    // Fills in what the model holds now; the subscriptions cover later changes.
    refresh();
}

SiteReplyCard::~SiteReplyCard() {
    // `chips_` is destroyed before `flow_`, so the chips are taken out first and the container is
    // not left holding destroyed ones.
    for (auto& chip : chips_) flow_->remove(*chip);
    setChild(nullptr);
}

const Gtk::Label* SiteReplyCard::quoteLine() const noexcept {
    return quote_.get_parent() != nullptr ? &quote_ : nullptr;
}

std::size_t SiteReplyCard::shownCommands() const noexcept { return commands_->shown(); }

void SiteReplyCard::refresh() {
    // The same order as in the destructor: the container lets go of each chip, then clearing
    // destroys them.
    for (auto& chip : chips_) flow_->remove(*chip);
    chips_.clear();
    for (auto& recipient : card_.model->recipients(ComposerField::to)) {
        auto chip = std::make_unique<RecipientChip>(std::move(recipient), true, [] {});
        flow_->append(*chip);
        chips_.push_back(std::move(chip));
    }
    send_->setState(card_.model->sendState.get());
    // New chips bring new buttons whose handlers are not yet blocked, so this has to follow the
    // loop above.
    detail::silenceButtons(*this);
}

}  // namespace velmo
