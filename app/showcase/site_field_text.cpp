/*
 * Shows a field's text or its prompt in a plain label. The constructor settles wrapping or the cut
 * at the end once and then calls `show`, which can be called again to swap the content.
 */
#include "app/showcase/site_field_text.hpp"

#include "app/design/text_fonts.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/showcase/site_parts.hpp"

namespace velmo {

SiteFieldText::SiteFieldText(std::string text, std::string prompt, const TextStyle& style, bool wraps) {
    applyTextStyle(*this, style);
    set_xalign(0);
    set_halign(Gtk::Align::FILL);
    if (wraps) {
        set_wrap(true);
        set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    } else {
        set_single_line_mode(true);
        set_ellipsize(Pango::EllipsizeMode::END);
    }
    show(std::move(text), std::move(prompt));
}

SiteFieldText::~SiteFieldText() = default;

void SiteFieldText::show(std::string text, std::string prompt) {
    const auto shown = SiteParts::fieldShown(text, prompt);
    showsPrompt_ = shown.isPrompt;
    set_text(shown.text);
    // Both colour classes go before one is added, so switching between prompt and text does not
    // leave the two on the label together.
    remove_css_class(GtkTokenSheet::foregroundClass(ColorToken::textTertiary));
    remove_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));
    add_css_class(GtkTokenSheet::foregroundClass(shown.isPrompt ? ColorToken::textTertiary : ColorToken::textPrimary));
}

}  // namespace velmo
