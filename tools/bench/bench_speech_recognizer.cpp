// The speech recogniser's pace: the five librivox recordings of pocketsphinx-testdata read as fast
// as they can be through PocketsphinxRecognizer, from the first chunk to the last update, over
// the seconds of audio they hold. The model is loaded before the clock starts. Prints each run's
// ratio and the median of five (aim: under 0.5 seconds of recognition per second of audio).
// Run by hand from the build folder: ./bench_speech_recognizer
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/dictation/file_reader.hpp"
#include "core/dictation/pocketsphinx_recognizer.hpp"
#include "core/dictation/speech_sample_fixture.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/files/temporary_directory.hpp"
#include "tools/bench/bench_registry.hpp"

namespace velmo::bench_speech_recognizer {
namespace {

constexpr int kRuns = 5;

// Every chunk of the file, read ahead so that the clock times recognition only.
std::vector<AudioChunk> chunksOf(const std::filesystem::path& file) {
    FileReader reader{SoundFile(file)};
    std::vector<AudioChunk> chunks;
    while (auto chunk = reader.next()) chunks.push_back(std::move(*chunk));
    return chunks;
}

asio::awaitable<std::size_t> recognise(PocketsphinxRecognizer& recognizer, const std::vector<AudioChunk>& chunks) {
    auto [audio, feed] = AsyncStream<AudioChunk>::make();
    for (const auto& chunk : chunks) feed.yield(chunk);
    feed.finish();
    auto updates = recognizer.recognize(std::move(audio), DictationLanguage::english);
    std::size_t count = 0;
    while (co_await updates.next()) ++count;
    co_return count;
}

}  // namespace

int benchMain(int, char**) {
    const auto recordings = test::librivoxRecordings();
    if (recordings.empty()) {
        std::printf("pocketsphinx-testdata is not installed\n");
        return 1;
    }
    AsyncRuntime runtime(2, 1);
    TemporaryDirectory folder;
    PocketsphinxRecognizer recognizer(SpeechModelAssets({.installed = folder.path() / "speech"}, runtime), runtime);
    if (!recognizer.assets().model(DictationLanguage::english)) {
        std::printf("pocketsphinx-en-us is not installed\n");
        return 1;
    }
    std::vector<std::vector<AudioChunk>> audio;
    double seconds = 0;
    for (const auto& recording : recordings) {
        audio.push_back(chunksOf(recording.file));
        for (const auto& chunk : audio.back()) seconds += chunk.duration();
    }
    blockOn(runtime.workers(), recognizer.prepare(DictationLanguage::english));

    std::vector<double> ratios;
    for (int run = 0; run < kRuns; ++run) {
        std::size_t updates = 0;
        const auto start = std::chrono::steady_clock::now();
        for (const auto& chunks : audio) updates += blockOn(runtime.workers(), recognise(recognizer, chunks));
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ratios.push_back(elapsed / seconds);
        std::printf("  run %d: %.2f s for %.2f s of audio (%.3f), %zu updates\n", run + 1, elapsed, seconds,
                    ratios.back(), updates);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("speech recognition over %zu recordings: median %.3f s per second of audio (aim: under 0.5)\n",
                recordings.size(), ratios[ratios.size() / 2]);
    return 0;
}

const BenchRegistration kRegistration{"bench_speech_recognizer", benchMain};

}  // namespace velmo::bench_speech_recognizer
