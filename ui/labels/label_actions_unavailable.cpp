#include "ui/labels/label_actions_unavailable.hpp"

namespace velmo {

LabelActionsUnavailable::LabelActionsUnavailable()
    : std::runtime_error("Label changes aren\u2019t available without a mail account.") {}

}  // namespace velmo
