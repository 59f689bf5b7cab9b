#pragma once
#include "platform/url/url.hpp"

namespace velmo {

// Shows a web address to the user in their browser.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    // Hands the address on and returns without waiting for the browser. Throws when it cannot be
    // handed on at all (no opener program, an address that is not http or https).
    virtual void open(const Url& url) = 0;
};

}  // namespace velmo
