#pragma once
#include <string>
#include <vector>

namespace velmo {

// The settings' Gmail labels, per account. Main thread only.
class GmailLabelsModel {
public:
    virtual ~GmailLabelsModel() = default;
    // Keeps per-account state for exactly these accounts.
    virtual void follow(std::vector<std::string> accountIDs) = 0;
};

}  // namespace velmo
