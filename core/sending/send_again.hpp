#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

class Connection;
struct Draft;

// A new mail made from one of the user's own sent messages: same recipients, subject, text and
// downloaded files, outside the old thread. Both operations run inside the caller's transaction
// and pick the same source message: the named one when the thread holds it and the user sent it,
// else the thread's newest message the user sent. A message counts as sent by the user when it
// carries the sent label (as the copy stored when this client sends does), whatever its From
// header says. The database's errors are thrown unchanged.
namespace SendAgain {

// A file of the source message to attach again.
struct CarriedFile {
    std::string path;      // the downloaded file
    std::string filename;  // the name to show

    bool operator==(const CarriedFile&) const = default;
};

// Makes `draft` a new mail with the source's To and Cc, the thread's subject and the source's
// text; its id, account, Bcc, attachments, times, sending address and read-receipt flag stay.
// False, with the draft unchanged, when the thread holds no message of the user.
bool fill(Draft& draft, Connection& db, std::string_view accountID, std::string_view threadID,
          const std::optional<std::string>& messageID);

// The source's downloaded attachments that are not inline parts, in the order of their ids;
// empty when there is no source.
[[nodiscard]] std::vector<CarriedFile> attachments(Connection& db, std::string_view accountID,
                                                   std::string_view threadID,
                                                   const std::optional<std::string>& messageID);

}  // namespace SendAgain

}  // namespace velmo
