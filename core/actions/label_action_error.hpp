#pragma once
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>

namespace velmo {

// Why a label request is refused before anything is written. what() is the case's text for the
// user, and all the error offers.
class LabelActionError : public std::runtime_error {
public:
    enum class Case { emptyName, sameName, nameTaken, reservedName, labelMissing, sameLabel, notEmpty };

    static LabelActionError emptyName();
    static LabelActionError sameName();
    // `name` is the stored name of the label that holds the name asked for.
    static LabelActionError nameTaken(std::string name);
    static LabelActionError reservedName();
    static LabelActionError labelMissing();
    static LabelActionError sameLabel();
    static LabelActionError notEmpty();

    [[nodiscard]] Case which() const noexcept { return which_; }
    // Empty for every case but `nameTaken`.
    [[nodiscard]] const std::string& name() const noexcept { return name_; }

    // Names compare as canonically equivalent text; letter case matters.
    bool operator==(const LabelActionError& other) const;

private:
    LabelActionError(Case which, std::string name);

    Case which_;
    std::string name_;
};

}  // namespace velmo

template <>
struct std::hash<velmo::LabelActionError> {
    std::size_t operator()(const velmo::LabelActionError& error) const noexcept;
};
