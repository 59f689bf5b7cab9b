#pragma once
// Real speech for the recogniser's tests: the recordings pocketsphinx-testdata ships with their
// transcription, sentences spoken by espeak-ng into WAV files, and the measure the tests hold the
// recogniser to: the reference's words heard in order (the longest common run of words, not
// necessarily adjacent) over the reference's word count.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process/python_tool.hpp"

namespace velmo::test {

inline std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> found;
    std::istringstream stream(text);
    for (std::string word; stream >> word;) {
        std::ranges::transform(word, word.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        found.push_back(word);
    }
    return found;
}

inline double wordOverlap(const std::string& heard, const std::string& reference) {
    const auto said = words(reference);
    const auto got = words(heard);
    if (said.empty()) return 0;
    std::vector<std::vector<std::size_t>> common(said.size() + 1, std::vector<std::size_t>(got.size() + 1, 0));
    for (std::size_t i = 1; i <= said.size(); ++i) {
        for (std::size_t j = 1; j <= got.size(); ++j) {
            common[i][j] = said[i - 1] == got[j - 1] ? common[i - 1][j - 1] + 1
                                                     : std::max(common[i - 1][j], common[i][j - 1]);
        }
    }
    return static_cast<double>(common[said.size()][got.size()]) / static_cast<double>(said.size());
}

struct Recording {
    std::filesystem::path file;
    std::string transcript;
};

inline const std::filesystem::path kLibrivox = "/usr/share/pocketsphinx/test/data/librivox";

// The five recordings with their words, from the package's "transcription" file
// ("<s> words </s> (name)" a line); empty when the package is not installed.
inline std::vector<Recording> librivoxRecordings() {
    std::vector<Recording> recordings;
    std::ifstream stream(kLibrivox / "transcription");
    for (std::string line; std::getline(stream, line);) {
        const auto open = line.rfind('(');
        const auto close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open) continue;
        std::string text = line.substr(0, open);
        for (const char* marker : {"<s>", "</s>"}) {
            if (const auto at = text.find(marker); at != std::string::npos) text.erase(at, std::string(marker).size());
        }
        recordings.push_back({kLibrivox / (line.substr(open + 1, close - open - 1) + ".wav"), text});
    }
    return recordings;
}

// Speaks the sentence into a WAV file (22.05 kHz mono); false when espeak-ng is missing or fails.
inline bool speakToFile(const std::string& sentence, const std::string& voice, int wordsPerMinute,
                        const std::filesystem::path& file) {
    const auto result =
        runTool("espeak-ng", {"-v", voice, "-s", std::to_string(wordsPerMinute), "-w", file.string(), sentence}, "");
    return result.exitStatus == 0 && std::filesystem::exists(file);
}

}  // namespace velmo::test
