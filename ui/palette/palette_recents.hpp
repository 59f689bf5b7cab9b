#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "ui/values/thread_query.hpp"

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

private:
    std::vector<Place> places_;
    std::shared_ptr<UserDefaults> defaults_;
    std::string key_;
    std::size_t limit_;
};

}  // namespace velmo
