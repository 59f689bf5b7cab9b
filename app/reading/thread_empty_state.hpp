#pragma once
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmo {

class CappedWidth;
class KeyHint;
class WordmarkView;

// The reading pane with no thread open: the word mark, the greeting of the guided tour when there
// is one, and the keys that move through the list, open a thread, switch stacks and write mail.
// One element to assistive technologies, read as the greeting or "No thread open". Main thread
// only.
class ThreadEmptyState : public Gtk::Box {
public:
    struct Hint {
        std::vector<std::string> keys;
        std::string label;
        bool operator==(const Hint&) const = default;
    };

    static constexpr double kWordmarkHeight = 14;
    static constexpr double kGreetingWidth = 520;
    static constexpr const char* kSpokenLabel = "No thread open";

    // The hints, in the order they stand; "New mail" only where a new mail can be written.
    [[nodiscard]] static std::vector<Hint> hints(bool offersNewMail = true);

    explicit ThreadEmptyState(std::optional<std::string> greeting, bool offersNewMail = true);
    ~ThreadEmptyState() override;
    ThreadEmptyState(const ThreadEmptyState&) = delete;
    ThreadEmptyState& operator=(const ThreadEmptyState&) = delete;

    [[nodiscard]] const std::string& spokenLabel() const noexcept { return spoken_; }
    [[nodiscard]] const WordmarkView& wordmark() const noexcept { return *wordmark_; }
    // None without a greeting.
    [[nodiscard]] const Gtk::Label* greeting() const noexcept { return greeting_.get(); }
    [[nodiscard]] const CappedWidth* greetingFrame() const noexcept { return greetingFrame_.get(); }
    [[nodiscard]] const std::vector<std::unique_ptr<KeyHint>>& keyHints() const noexcept { return keys_; }
    [[nodiscard]] const std::vector<std::unique_ptr<Gtk::Label>>& hintLabels() const noexcept { return labels_; }

private:
    std::string spoken_;
    std::unique_ptr<WordmarkView> wordmark_;
    std::unique_ptr<Gtk::Label> greeting_;
    std::unique_ptr<CappedWidth> greetingFrame_;
    Gtk::Box hintRow_;
    std::vector<std::unique_ptr<Gtk::Box>> hintBoxes_;
    std::vector<std::unique_ptr<KeyHint>> keys_;
    std::vector<std::unique_ptr<Gtk::Label>> labels_;
};

}  // namespace velmo
