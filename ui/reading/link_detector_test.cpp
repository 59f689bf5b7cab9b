/*
 * Checks the detector in two ways. A Python script turns the test files of an installed Rust
 * package into one JSON object per line, and each expected marking is compared with the detector's
 * result rewritten in the same notation. That comparison shows where links lie but not which URLs
 * they carry, so a small table pins down byte ranges and URLs together. The corpus test needs both
 * the package folder and the script, and fails when either is unavailable.
 */
#include "ui/reading/link_detector.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/process/python_tool.hpp"
#include "tools/source-tree/source_tree.hpp"

namespace velmo {
namespace {

// The text with each link marked as |link|, the corpus's notation.
std::string detectorMarked(std::string_view text, bool mailOnly) {
    std::string marked;
    std::size_t at = 0;
    for (const auto& link : LinkDetector().links(text)) {
        // An address written with "mailto:" in the text counts as one with a scheme, not as an
        // e-mail address, so the text is checked as well as the URL.
        const bool isMail = link.url.rfind("mailto:", 0) == 0 && text.substr(link.begin, 7) != "mailto:";
        // `at` stays where it is, so a skipped link is copied unmarked with the next stretch of
        // text.
        if (mailOnly && !isMail) continue;
        marked.append(text.substr(at, link.begin - at)).append("|");
        marked.append(text.substr(link.begin, link.end - link.begin)).append("|");
        at = link.end;
    }
    return marked.append(text.substr(at));
}

std::optional<std::filesystem::path> detectorCorpusFolder() {
    const std::filesystem::path registry = "/usr/share/cargo/registry";
    // Iterating over a folder that does not exist would throw, so that case returns none first.
    if (!std::filesystem::exists(registry)) return std::nullopt;
    for (const auto& entry : std::filesystem::directory_iterator(registry)) {
        if (entry.path().filename().string().rfind("linkify-", 0) == 0) return entry.path() / "tests";
    }
    return std::nullopt;
}

TEST(LinkDetector, PassesThePublicLinkifyCorpus) {
    const auto folder = detectorCorpusFolder();
    ASSERT_TRUE(folder) << "the corpus comes with librust-linkify-dev (scripts/setup)";
    const auto result = runPythonTool(sourceTreePath("tools/linkify_corpus.py"), {folder->string()}, "");
    ASSERT_TRUE(result && result->exitStatus == 0);

    // The corpus's modes we do not share: bare domain names ("example.org/") are no addresses here,
    // and e-mail addresses need a dot in their domain.
    const std::set<std::string> otherModes = {"bare", "email-no-dot"};
    std::istringstream lines(result->output);
    std::string line;
    int checked = 0;
    while (std::getline(lines, line)) {
        const auto entry = nlohmann::json::parse(line);
        // The entry's kind also picks the marking below: for "email" entries other links stay
        // unmarked.
        if (otherModes.contains(entry["kinds"].get<std::string>())) continue;
        const auto input = entry["input"].get<std::string>();
        EXPECT_EQ(detectorMarked(input, entry["kinds"] == "email"), entry["expected"].get<std::string>())
            << entry["group"].get<std::string>() << ": " << input;
        ++checked;
    }
    // Without this, a script that printed nothing, or entries that were all skipped, would pass
    // unnoticed.
    EXPECT_GT(checked, 100);
}

TEST(LinkDetector, FindsWebAddressesFromWwwAndMailtoWithTheirUrls) {
    const struct {
        const char* text;
        std::vector<DetectedLink> links;
    } cases[] = {
        {"see www.example.org/a.", {{4, 21, "http://www.example.org/a"}}},
        {"(WWW.Example.org)", {{1, 16, "http://WWW.Example.org"}}},
        {"awww.example.org www. www.-x", {}},
        {"write to mailto:a@b.example!", {{9, 27, "mailto:a@b.example"}}},
        {"www.me@example.org", {{0, 18, "mailto:www.me@example.org"}}},
        {"https://a.example/x and b@c.example", {{0, 19, "https://a.example/x"}, {24, 35, "mailto:b@c.example"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(LinkDetector().links(c.text), c.links) << c.text;
}

}  // namespace
}  // namespace velmo
