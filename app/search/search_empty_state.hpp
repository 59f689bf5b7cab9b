#pragma once
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>
#include <optional>
#include <vector>

#include "app/gtk/idle_release.hpp"
#include "app/gtk/single_child_widget.hpp"
#include "ui/inbox/list_content.hpp"
#include "ui/observation/derived.hpp"
#include "ui/search/search_offer.hpp"

namespace velmo {

class InboxSearch;
class StyledButton;

// What the list area shows when the open search found nothing: the model's title in the display
// face and its detail line when there is one, heard as one element, and a row of the search's
// offers ("Search all mail", "Search Gmail too") with their key caps, absent when there are none.
// A click acts without animation and only while the search still offers it. Follows one value of
// the search's texts and offers; main thread only.
class SearchEmptyState : public SingleChildWidget {
public:
    explicit SearchEmptyState(std::shared_ptr<InboxSearch> search);
    ~SearchEmptyState() override;
    SearchEmptyState(const SearchEmptyState&) = delete;
    SearchEmptyState& operator=(const SearchEmptyState&) = delete;

    [[nodiscard]] Gtk::Label& title() noexcept { return title_; }
    // None without a detail.
    [[nodiscard]] Gtk::Label* detail() noexcept { return detail_.get(); }
    // None without offers.
    [[nodiscard]] Gtk::Box* offerRow() noexcept;
    [[nodiscard]] const std::vector<SearchOffer>& offers() const noexcept { return offers_; }
    // The offer buttons, in the offers' order.
    [[nodiscard]] StyledButton& offerButton(std::size_t index) noexcept;

private:
    struct OfferLabel;
    struct OfferRow;
    // What it draws: no texts without an open search.
    struct Look {
        std::optional<ListEmptyTexts> texts;
        std::vector<SearchOffer> offers;
        bool operator==(const Look&) const = default;
    };
    void refresh();
    void showOffers(std::vector<SearchOffer> offers);

    std::shared_ptr<InboxSearch> search_;
    Derived<Look> look_;
    Gtk::Box outer_{Gtk::Orientation::VERTICAL, 16};
    Gtk::Box texts_{Gtk::Orientation::VERTICAL, 8};
    Gtk::Label title_;
    std::unique_ptr<Gtk::Label> detail_;
    std::unique_ptr<OfferRow> offerRow_;
    // A row that leaves may hold the button whose click made it leave.
    IdleRelease<OfferRow> leaving_;
    std::optional<ListEmptyTexts> shownTexts_{};
    std::vector<SearchOffer> offers_{};
    Subscription lookChange_;
};

}  // namespace velmo
