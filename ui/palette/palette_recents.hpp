#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/observation/observer_list.hpp"
#include "ui/mailbox/thread_query.hpp"

namespace velmo {

class UserDefaults;

// The sidebar places (a space, an account, all mail) the user visited last, most recent first,
// kept under a user-defaults key as an array of texts: "space:" or "account:" followed by the id,
// or "all". Without defaults they last as long as the object. Main thread only.
class PaletteRecents {
public:
    // Loads the stored places in their order; texts of no place are skipped. The loaded list is
    // neither cut to `limit` nor rid of repeats: the next recording does both.
    PaletteRecents(std::shared_ptr<UserDefaults> defaults, std::string key, std::size_t limit);

    [[nodiscard]] const std::vector<Place>& places() const noexcept { return places_; }

    // Makes the place the most recent, dropping its other entries and those past `limit`, and
    // stores the list. A place that is first already changes nothing and writes nothing.
    void record(const Place& place);
    // A change of the place shown: records the place left, then the place entered, so the list
    // begins with the new place and the old one.
    void placeDidChange(const Place& from, const Place& to);
    // Follows an inbox's changes of place (its `onPlaceChange`) through `placeDidChange`, in place
    // of the inbox followed before: a replaced inbox model is not heard twice. The subscription is
    // the recents' own, so the inbox keeps them no longer than they live.
    void attach(ObserverList<Place, Place>& placeChanges);
    // The index of the place's first entry; none when it is not listed.
    [[nodiscard]] std::optional<std::size_t> firstIndex(const Place& place) const;

private:
    std::vector<Place> places_;
    std::shared_ptr<UserDefaults> defaults_;
    std::string key_;
    std::size_t limit_;
    Subscription placeChanges_;
};

}  // namespace velmo
