// Two computers, each a process with its own XDG folders and mail database, syncing through one
// folder: what one makes or edits reaches the other, and a broken mirror or a hostile document on
// one side costs a round, never data.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/settingssync/settings_sync_key.hpp"
#include "platform/files/temporary_directory.hpp"
#include "tools/source-tree/source_tree.hpp"

namespace velmo {
namespace {

struct PeerRun {
    int status = -1;
    std::string output;
};

// Both computers belong to one user, signed in to the same account.
constexpr const char* kPairAddress = "noor@example.com";

class SettingsSyncPairTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!settingsSyncPeerPath()) GTEST_SKIP() << "the settings-sync peer is not built";
        for (const char* computer : {"a", "b"}) std::filesystem::create_directories(root.path() / computer);
        std::filesystem::create_directories(folder());
    }

    [[nodiscard]] std::filesystem::path folder() const { return root.path() / "cloud"; }
    [[nodiscard]] std::filesystem::path defaultsFile(const char* computer) const {
        return root.path() / computer / "config" / "velmo" / "defaults.json";
    }

    // The peer's command line for `computer`, its output and errors on one stream.
    [[nodiscard]] std::string command(const char* computer, const std::string& arguments) const {
        const std::filesystem::path home = root.path() / computer;
        return "env HOME='" + home.string() + "' XDG_DATA_HOME='" + (home / "data").string() + "' XDG_CONFIG_HOME='" +
               (home / "config").string() + "' XDG_RUNTIME_DIR='" + home.string() + "' '" + *settingsSyncPeerPath() + "' '" +
               folder().string() + "' " + arguments + " 2>&1";
    }

    static PeerRun finish(FILE* pipe) {
        PeerRun run;
        char buffer[4096];
        while (const std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, read);
        run.status = pclose(pipe);
        return run;
    }
    PeerRun run(const char* computer, const std::string& arguments) {
        FILE* pipe = popen(command(computer, arguments).c_str(), "r");
        EXPECT_NE(pipe, nullptr);
        return pipe ? finish(pipe) : PeerRun{};
    }

    static bool says(const PeerRun& run, const std::string& line) {
        std::istringstream lines(run.output);
        for (std::string each; std::getline(lines, each);) {
            if (each == line) return true;
        }
        return false;
    }

    TemporaryDirectory root;
};

TEST_F(SettingsSyncPairTest, SpacesAndSignaturesCrossAndABrokenSideCostsOnlyARound) {
    const PeerRun made = run("a", "space Team");
    ASSERT_EQ(made.status, 0) << made.output;
    const PeerRun listed = run("b", "wait-space Team");
    ASSERT_EQ(listed.status, 0) << listed.output;
    EXPECT_TRUE(says(listed, "space Team")) << listed.output;

    // B runs while A edits the signature; the change reaches B's model as a synced change.
    FILE* waiting = popen(command("b", std::string("wait-signature ") + kPairAddress + " Hello").c_str(), "r");
    ASSERT_NE(waiting, nullptr);
    const PeerRun edited = run("a", std::string("signature ") + kPairAddress + " Hello");
    ASSERT_EQ(edited.status, 0) << edited.output;
    const PeerRun heard = finish(waiting);
    ASSERT_EQ(heard.status, 0) << heard.output;
    EXPECT_TRUE(says(heard, std::string("signature ") + kPairAddress + " Hello")) << heard.output;

    // B's mirror no longer reads, and a device file of the address's document is hostile.
    nlohmann::json defaults = nlohmann::json::parse(std::ifstream(defaultsFile("b")));
    defaults["settings.syncMirror"] = "{ not a mirror";
    std::ofstream(defaultsFile("b")) << defaults.dump();
    const std::string key = SettingsSyncKey::key("address." + SettingsSyncKey::entryKey(kPairAddress));
    const std::filesystem::path keyFolder = folder() / "velmo-cloud" / "v1" / "kv" / key;
    ASSERT_TRUE(std::filesystem::is_directory(keyFolder)) << keyFolder;
    std::ofstream(keyFolder / "mallory.json") << "{\"device\": \"mallory\", \"stamp\": \"soon\", \"value\": [1, 2]";

    const PeerRun again = run("a", std::string("signature ") + kPairAddress + " Again");
    ASSERT_EQ(again.status, 0) << again.output;
    const PeerRun onB = run("b", "show");
    ASSERT_EQ(onB.status, 0) << onB.output;
    EXPECT_NE(onB.output.find("does not read"), std::string::npos) << onB.output;
    EXPECT_NE(onB.output.find("mallory"), std::string::npos) << onB.output;
    EXPECT_TRUE(says(onB, std::string("signature ") + kPairAddress + " Again")) << onB.output;
    EXPECT_TRUE(says(onB, "space Team")) << onB.output;

    const PeerRun onA = run("a", "show");
    ASSERT_EQ(onA.status, 0) << onA.output;
    EXPECT_TRUE(says(onA, std::string("signature ") + kPairAddress + " Again")) << onA.output;
    EXPECT_TRUE(says(onA, "space Team")) << onA.output;
}

}  // namespace
}  // namespace velmo
