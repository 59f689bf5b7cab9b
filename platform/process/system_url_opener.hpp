#pragma once
#include <string>

#include "platform/process/url_opener.hpp"

namespace velmo {

// The desktop's own choice of browser, through xdg-open. The program is started directly (no
// shell), with the address as its one argument, its standard input on /dev/null and none of
// this process's other descriptors: a listening socket must not outlive us inside a browser.
// Only http and https addresses are opened, since the desktop would run a handler for any
// other scheme. The program is reaped in the background; its exit status is not waited for,
// because some browsers keep it running until they close.
class SystemUrlOpener final : public UrlOpener {
public:
    // `program` is looked up on PATH when it has no "/".
    explicit SystemUrlOpener(std::string program = "xdg-open");

    // Throws std::invalid_argument for an address that is not http or https, std::system_error
    // when the program cannot be started.
    void open(const Url& url) override;

private:
    std::string program_;
};

}  // namespace velmo
