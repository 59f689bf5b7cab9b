// A loopback update feed for the window checks, which cannot start the server inside themselves:
//   fake_update_feed --signing-key PEM --version VERSION --program FILE --folder DIR [--tampered]
// serves on 127.0.0.1 a feed signed by the key in PEM whose one item is VERSION, an archive whose
// bin/velmo is FILE. It writes the server's certificate to DIR/certificate.pem, then the feed's
// address to DIR/feed-url (last, by a rename, so a reader never meets half of it), and serves
// until SIGTERM or SIGINT, when it prints the paths asked for, one a line. With --tampered the
// feed is changed after it was signed, as an attacker who swaps the archive would: it names
// another archive, with that archive's own length and SHA-256.
// Each --next VERSION (or VERSION:tampered) is a feed served in turn at the same address, so that
// one run of the application can check them one after another: SIGUSR1 prints the paths asked for
// since the last such line, then a line "--", and serves the next feed.
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/archive_writing_fixture.hpp"
#include "platform/files/file_bytes.hpp"
#include "platform/hash/sha256.hpp"
#include "tools/fake-update-feed/fake_update_feed_server.hpp"
#include "tools/fake-update-feed/update_feed_signature.hpp"

namespace {

std::string fileText(const std::filesystem::path& path) {
    const auto bytes = velmo::readFileBytes(path);
    if (!bytes) throw std::runtime_error("cannot read " + path.string());
    return std::string(bytes->begin(), bytes->end());
}

// The bytes of a .tar.xz archive holding `program` as bin/velmo.
std::string archiveOf(const std::filesystem::path& folder, const std::string& program) {
    const auto path = folder / "archive.tar.xz";
    velmo::writeTarXz(path, {{"bin/velmo", program, velmo::ArchiveWritingEntry::Kind::file, 0755}});
    std::string bytes = fileText(path);
    std::filesystem::remove(path);
    return bytes;
}

std::string feedNaming(const std::string& version, const std::string& url, const std::string& archive) {
    const nlohmann::json item = {{"version", version},
                                 {"displayVersion", version},
                                 {"url", url},
                                 {"length", archive.size()},
                                 {"sha256", velmo::lowercaseHex(velmo::sha256(archive))}};
    return nlohmann::json{{"serial", 1}, {"items", {item}}}.dump();
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    if (!file.flush()) throw std::runtime_error("cannot write " + path.string());
}

struct Feed {
    std::string version;
    bool tampered = false;
};

// Puts the feed, its signature and its archive into the server, replacing the feed before it.
void putFeed(velmo::FakeUpdateFeedServer& server, const std::filesystem::path& folder, const std::string& key,
             const std::string& program, const Feed& feed) {
    const std::string archive = archiveOf(folder, program);
    const std::string path = "/velmo-" + feed.version + ".tar.xz";
    std::string listed = feedNaming(feed.version, server.url(path), archive);
    const std::string signature = velmo::updateFeedSignature(key, listed);
    std::string served = archive;
    if (feed.tampered) {
        served = archiveOf(folder, "#!/bin/sh\necho swapped\n");
        listed = feedNaming(feed.version, server.url(path), served);
    }
    server.put("/feed.json", listed);
    server.put("/feed.json.sig", signature);
    server.put(path, served);
}

int serve(const std::map<std::string, std::string>& options, bool tampered, const std::vector<Feed>& next) {
    const auto option = [&](const std::string& name) {
        const auto found = options.find(name);
        if (found == options.end() || found->second.empty()) throw std::invalid_argument("--" + name + " is missing");
        return found->second;
    };
    const std::string key = fileText(option("signing-key"));
    const std::string version = option("version");
    const std::filesystem::path folder = option("folder");
    std::filesystem::create_directories(folder);
    const std::string program = fileText(option("program"));

    // The server's thread takes the signal mask from here: the signals wait for sigwait below.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    velmo::FakeUpdateFeedServer server;
    putFeed(server, folder, key, program, {version, tampered});

    writeFile(folder / "certificate.pem", server.certificatePem());
    writeFile(folder / "feed-url.partial", server.url("/feed.json") + "\n");
    std::filesystem::rename(folder / "feed-url.partial", folder / "feed-url");

    std::size_t printed = 0;
    const auto printRequests = [&] {
        const std::vector<std::string> asked = server.requests();
        for (; printed < asked.size(); ++printed) std::cout << asked[printed] << '\n';
    };
    auto following = next.begin();
    for (;;) {
        int received = 0;
        sigwait(&signals, &received);
        printRequests();
        if (received != SIGUSR1) break;
        std::cout << "--\n";
        std::cout.flush();
        if (following != next.end()) putFeed(server, folder, key, program, *following++);
    }
    std::cout.flush();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> options;
    bool tampered = false;
    std::vector<Feed> next;
    for (int at = 1; at < argc; ++at) {
        const std::string argument = argv[at];
        if (argument == "--tampered") {
            tampered = true;
        } else if (argument == "--next" && at + 1 < argc) {
            std::string version = argv[++at];
            constexpr std::string_view kTampered = ":tampered";
            const bool changed = version.ends_with(kTampered);
            if (changed) version.resize(version.size() - kTampered.size());
            next.push_back({std::move(version), changed});
        } else if (argument.starts_with("--") && at + 1 < argc) {
            options[argument.substr(2)] = argv[++at];
        } else {
            std::cerr << "fake_update_feed: unknown argument " << argument << '\n';
            return 2;
        }
    }
    try {
        return serve(options, tampered, next);
    } catch (const std::exception& error) {
        std::cerr << "fake_update_feed: " << error.what() << '\n';
        return 1;
    }
}
