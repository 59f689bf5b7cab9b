#pragma once
// What dictation's operations throw: one DictationError case. It carries no words for the user,
// which the dictation interface chooses; what() names the case for the log.
#include <exception>
#include <stdexcept>

#include "core/dictation/dictation_values.hpp"

namespace velmo {

class DictationFailure : public std::runtime_error {
public:
    explicit DictationFailure(DictationError which);

    [[nodiscard]] DictationError which() const noexcept { return which_; }

    // The case of a thrown DictationFailure; recognitionFailed for any other error, which only a
    // recogniser's update stream may end with.
    [[nodiscard]] static DictationError caseOf(const std::exception_ptr& error) noexcept;

    bool operator==(const DictationFailure& other) const noexcept { return which_ == other.which_; }

private:
    DictationError which_;
};

}  // namespace velmo
