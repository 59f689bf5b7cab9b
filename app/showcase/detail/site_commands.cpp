#include "app/showcase/detail/site_commands.hpp"

#include <gtkmm/label.h>

#include <algorithm>
#include <string>

#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "ui/showcase/site_parts.hpp"

namespace velmo::detail {
namespace {

StyledButton& addButton(std::vector<std::unique_ptr<StyledButton>>& buttons, std::unique_ptr<StyledButton> button) {
    buttons.push_back(std::move(button));
    return *buttons.back();
}

// A content button whose label is its title and, when given, a chip cap.
void addContentButton(std::vector<std::unique_ptr<Gtk::Widget>>& parts,
                      std::vector<std::unique_ptr<StyledButton>>& buttons, Gtk::Box& row, const std::string& title,
                      const std::optional<std::string>& key) {
    auto label = std::make_unique<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    auto text = std::make_unique<Gtk::Label>(title);
    label->append(*text);
    parts.push_back(std::move(text));
    if (key) {
        auto cap = std::make_unique<KeyHint>(*key, KeyHint::Style::chip);
        cap->set_valign(Gtk::Align::CENTER);
        label->append(*cap);
        parts.push_back(std::move(cap));
    }
    row.append(addButton(buttons, std::make_unique<StyledButton>(ContentButtonStyle{true}, *label)));
    parts.push_back(std::move(label));
}

}  // namespace

SiteCommands::SiteCommands() {
    const auto rewriteKey = SiteParts::rewriteKey();
    for (std::size_t index = 0; index < variants_.size(); ++index) {
        const auto& shape = SiteParts::commandVariants[index];
        auto variant = std::make_unique<Variant>();
        addContentButton(variant->parts, variant->buttons, variant->row, std::string(shape.saveTitle),
                         shape.showsKeys ? std::optional<std::string>(std::string(SiteParts::escapeKey)) : std::nullopt);
        addContentButton(variant->parts, variant->buttons, variant->row, "Rewrite",
                         shape.showsKeys ? rewriteKey : std::nullopt);
        if (shape.discardIsText) {
            variant->row.append(
                addButton(variant->buttons, std::make_unique<StyledButton>(QuietTextButtonStyle{}, "Discard")));
        } else {
            variant->row.append(addButton(
                variant->buttons,
                std::make_unique<StyledButton>(IconButtonStyle{Icon::trash, 20, 28, false, true}, "Discard")));
        }
        variant->row.set_parent(*this);
        variants_[index] = std::move(variant);
    }
}

SiteCommands::~SiteCommands() {
    for (auto& variant : variants_) variant->row.unparent();
}

Gtk::SizeRequestMode SiteCommands::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

void SiteCommands::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                                 int& minimumBaseline, int& naturalBaseline) const {
    minimumBaseline = naturalBaseline = -1;
    if (orientation == Gtk::Orientation::HORIZONTAL) {
        // As narrow as the narrowest variant, as wide as the widest wants.
        int ignored = 0;
        int lastNatural = 0;
        variants_.back()->row.measure(orientation, forSize, ignored, lastNatural, minimumBaseline, naturalBaseline);
        int firstNatural = 0;
        variants_.front()->row.measure(orientation, forSize, ignored, firstNatural, minimumBaseline, naturalBaseline);
        minimum = lastNatural;
        natural = std::max(firstNatural, lastNatural);
        return;
    }
    minimum = natural = 0;
    for (const auto& variant : variants_) {
        int rowMinimum = 0;
        int rowNatural = 0;
        int ignoredBaseline = 0;
        variant->row.measure(orientation, -1, rowMinimum, rowNatural, ignoredBaseline, ignoredBaseline);
        minimum = std::max(minimum, rowMinimum);
        natural = std::max(natural, rowNatural);
    }
}

void SiteCommands::size_allocate_vfunc(int width, int height, int baseline) {
    std::array<int, 4> widths{};
    for (std::size_t index = 0; index < variants_.size(); ++index) {
        int minimum = 0;
        int ignoredBaseline = 0;
        variants_[index]->row.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, widths[index], ignoredBaseline,
                                      ignoredBaseline);
    }
    shown_ = SiteParts::commandVariant(widths, width);
    for (std::size_t index = 0; index < variants_.size(); ++index) {
        auto& row = variants_[index]->row;
        int minimum = 0;
        int ignored = 0;
        row.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, ignored, ignored, ignored);
        row.size_allocate(Gtk::Allocation(0, 0, std::max(width, minimum), height), baseline);
        row.set_can_target(index == shown_);
    }
}

void SiteCommands::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    snapshot_child(variants_[shown_]->row, snapshot);
}

}  // namespace velmo::detail
