#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace velmo {

class Clipboard;

// The context menu of an address in a message header: its texts, and the text and clipboard
// operations behind copying an address, writing to it and searching for mail from it.
namespace AddressCopy {

inline constexpr std::string_view copied = "Copied";
inline constexpr std::string_view copyAddress = "Copy address";
inline constexpr std::string_view copyNameAndAddress = "Copy name and address";
inline constexpr std::string_view newMailTo = "New mail to";
inline constexpr std::string_view showMailFromSender = "Show mail from this sender";

// The private clipboard that scripted runs copy to, named after the application's identifier.
inline constexpr std::string_view scriptedClipboardName = "app.velmo.Velmo.scripted";

// The address without the white space and line breaks around it.
[[nodiscard]] std::string address(std::string_view address);
// What "Copy name and address" copies: `Name <address>`, the name quoted as RFC 5322 asks when it
// holds a character that would otherwise end or split it; the address alone when there is no name
// or the name is the address again.
[[nodiscard]] std::string nameAndAddress(std::string_view name, std::string_view address);
// The inbox search for mail from the address; the search field reads "from:" as the sender token,
// and the trailing space lets the user type on.
[[nodiscard]] std::string senderSearch(std::string_view address);

// Writes the text as the only content of `to`, or of `clipboard()` when none is given.
void copy(std::string_view text, Clipboard* to = nullptr);

// The process-wide clipboard that copies go to. Start-up points it at the desktop's clipboard, or,
// for a scripted run, at the private one (`useScriptedClipboard`). Until then it is the private
// clipboard of this process, so nothing reaches the desktop's unasked.
[[nodiscard]] std::shared_ptr<Clipboard> clipboard();
void setClipboard(std::shared_ptr<Clipboard> clipboard);
// Points `clipboard()` at the private clipboard named `scriptedClipboardName`, where the debug
// driver reads what a scripted run copied.
void useScriptedClipboard();

}  // namespace AddressCopy

}  // namespace velmo
