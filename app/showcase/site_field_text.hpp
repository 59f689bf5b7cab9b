#pragma once
#include <gtkmm/label.h>

#include <string>

#include "ui/design/text_style.hpp"

namespace velmo {

// A text field drawn as still text for a picture: the text, or the prompt in the tertiary colour
// when the text is empty, verbatim in the style's font without tabular digits; one line cut at
// its end unless it wraps. Main thread only.
class SiteFieldText : public Gtk::Label {
public:
    SiteFieldText(std::string text, std::string prompt, const TextStyle& style, bool wraps);
    ~SiteFieldText() override;

    // Shows another text or prompt.
    void show(std::string text, std::string prompt);
    [[nodiscard]] bool showsPrompt() const noexcept { return showsPrompt_; }

private:
    bool showsPrompt_ = false;
};

}  // namespace velmo
