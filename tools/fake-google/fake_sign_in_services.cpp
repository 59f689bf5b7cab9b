// The loopback Google and Gmail of a window check, as one program beside the application under
// test. It prints the variables that point the application at them, one NAME=value a line, then
// "ready", and takes commands on its input, one a line, answering each with one line:
//   revoke EMAIL   the account's grants stop working and Gmail wants the token the next consent
//                  hands out ("revoked")
//   consents       how many consent pages were asked for
// It ends when its input ends.
#include <cstdio>
#include <iostream>
#include <string>

#include "tools/fake-gmail/fake_gmail_server.hpp"
#include "tools/fake-google/fake_google_server.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: fake_sign_in_services CLIENT_ID\n";
        return 2;
    }
    velmo::FakeGoogleServer google{argv[1]};
    velmo::FakeGmailServer gmail;
    gmail.mailbox().addSample();
    gmail.requireToken("access-1");
    google.setAccessToken("access-1");
    std::cout << "VELMO_OAUTH_AUTHORIZATION_URL=" << google.authorizationUrl() << '\n'
              << "VELMO_OAUTH_TOKEN_URL=" << google.tokenUrl() << '\n'
              << "VELMO_OAUTH_REVOCATION_URL=" << google.revocationUrl() << '\n'
              << "VELMO_GMAIL_BASE_URL=" << gmail.baseUrl() << '\n'
              << "VELMO_FAKE_BROWSER_FOLDER=" << velmo::fakeBrowserFolder() << '\n'
              << "ready" << std::endl;
    int revocations = 0;
    for (std::string line; std::getline(std::cin, line);) {
        if (line.rfind("revoke ", 0) == 0) {
            google.revokeAccount(line.substr(7));
            const std::string next = "access-" + std::to_string(2 + revocations++);
            gmail.requireToken(next);
            google.setAccessToken(next);
            std::cout << "revoked" << std::endl;
        } else if (line == "consents") {
            std::cout << google.consents() << std::endl;
        } else {
            std::cout << "unknown command" << std::endl;
        }
    }
    return 0;
}
