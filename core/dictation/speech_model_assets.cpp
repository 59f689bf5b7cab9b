/*
 * Answers from the disk where each language's speech model lives, and installs a missing German
 * one by copying it. `model` and `state` keep nothing between calls, so they see a finished
 * install at once. `install` branches on `state`, then drives one shared `ModelCopy` through jobs
 * on the blocking pool: list the files, copy block after block, rename the whole folder into
 * place. Control comes back to the coroutine between blocks, and there it reports progress. A
 * failure on the way is kept until the partial folder is removed, and only then reaches the
 * caller.
 */
#include "core/dictation/speech_model_assets.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <asio/this_coro.hpp>

#include "core/auth/file_account_registry.hpp"
#include "core/dictation/detail/dictation_logger.hpp"
#include "core/dictation/dictation_failure.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/files/configuration_file.hpp"
#include "platform/files/private_file.hpp"
#include "platform/log/logger.hpp"

namespace velmo {
namespace {

constexpr const char* kAcousticModel = "en-us";
constexpr const char* kLanguageModel = "en-us.lm.bin";
constexpr const char* kDictionary = "cmudict-en-us.dict";
// A block of the copy: small enough for progress to move and a cancellation to land soon.
constexpr std::size_t kCopyBlock = 1 << 20;

// Looks at the kind of the three entries, not at their contents. Links are followed, so linked
// parts count, and a path that cannot be examined answers false instead of throwing.
bool holdsModel(const std::filesystem::path& folder) {
    std::error_code error;
    return std::filesystem::is_directory(folder / kAcousticModel, error) && std::filesystem::is_regular_file(folder / kLanguageModel, error) &&
           std::filesystem::is_regular_file(folder / kDictionary, error);
}

// A copy that failed; its text goes to the log only.
struct CopyFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The regular files of the three parts, relative to the model folder, with their sizes. Links
// are followed; anything else than a folder or a regular file (a pipe, a dangling link) fails,
// so the copy never waits on a device.
std::vector<std::pair<std::filesystem::path, std::uintmax_t>> partFiles(const std::filesystem::path& source) {
    std::vector<std::pair<std::filesystem::path, std::uintmax_t>> files;
    auto add = [&](const std::filesystem::path& relative) {
        std::error_code error;
        const auto status = std::filesystem::status(source / relative, error);
        if (error || !std::filesystem::is_regular_file(status)) throw CopyFailure("not a readable file: " + relative.string());
        const auto size = std::filesystem::file_size(source / relative, error);
        if (error) throw CopyFailure("no size for " + relative.string());
        // The size is kept for the progress total only; the copy itself reads each file to its
        // end.
        files.emplace_back(relative, size);
    };
    std::error_code error;
    std::filesystem::recursive_directory_iterator walk(source / kAcousticModel, std::filesystem::directory_options::follow_directory_symlink,
                                          error);
    if (error) throw CopyFailure("the acoustic model cannot be listed");
    // The error_code form of increment keeps a folder that cannot be opened from throwing a
    // filesystem_error past the CopyFailure handling here.
    for (; walk != std::filesystem::recursive_directory_iterator(); walk.increment(error)) {
        if (error) throw CopyFailure("the acoustic model cannot be listed");
        const auto status = walk->status(error);
        // An entry whose status fails is not skipped: it falls through to `add`, which throws for
        // it.
        if (!error && std::filesystem::is_directory(status)) continue;
        // Lexically: relative() would resolve links and name the file outside the copy.
        add(walk->path().lexically_relative(source));
    }
    // A failed increment can turn the iterator into the end one and leave the loop without passing
    // the check inside it. Without this line a half-listed model would be copied as if it were
    // whole.
    if (error) throw CopyFailure("the acoustic model cannot be listed");
    add(kLanguageModel);
    add(kDictionary);
    // Directory order is unspecified; sorting gives the same copy order on every run.
    std::ranges::sort(files);
    return files;
}

// The copy in progress, one block at a time on the blocking pool.
struct ModelCopy {
    std::filesystem::path source;
    std::filesystem::path target;
    std::vector<std::pair<std::filesystem::path, std::uintmax_t>> files;
    std::uintmax_t total = 0;
    std::uintmax_t copied = 0;
    // The file being copied; it moves on only after both streams are closed without error, so the
    // failure texts can name the file by it.
    std::size_t index = 0;
    // Whether this stream is open is the state between steps: open means in the middle of
    // `files[index]`, closed means the next file is due.
    std::ifstream in;
    std::ofstream out;
    std::vector<char> block = std::vector<char>(kCopyBlock);

    // Copies the next block; false once every file is whole.
    bool step() {
        if (!in.is_open()) {
            // Reached one call after the last file was closed, so the final step copies nothing.
            if (index == files.size()) return false;
            const auto& relative = files[index].first;
            std::error_code error;
            std::filesystem::create_directories((target / relative).parent_path(), error);
            if (error) throw CopyFailure("cannot make " + relative.parent_path().string());
            // A successful open clears the end-of-file and fail bits left by the previous file,
            // which lets both streams be reused.
            in.open(source / relative, std::ios::binary);
            if (!in) throw CopyFailure("cannot read " + relative.string());
            out.open(target / relative, std::ios::binary | std::ios::trunc);
            if (!out) throw CopyFailure("cannot write " + relative.string());
        }
        // A file of 2.5 MiB takes three steps, the third reading 0.5 MiB and meeting the end. One
        // of exactly 2 MiB also takes three: the end shows only when the third reads 0 bytes. An
        // empty file takes one step and is still created.
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const auto got = in.gcount();
        // A short last block sets the fail bit along with end-of-file, so only the bad bit tells a
        // real read error.
        if (in.bad()) throw CopyFailure("cannot read " + files[index].first.string());
        out.write(block.data(), got);
        if (!out) throw CopyFailure("cannot write " + files[index].first.string());
        copied += static_cast<std::uintmax_t>(got);
        if (in.eof()) {
            in.close();
            out.close();
            // Closing flushes what is still buffered, so a full disk may show only now; the file
            // counts as copied after this check.
            if (!out) throw CopyFailure("cannot write " + files[index].first.string());
            ++index;
        }
        return true;
    }
};

// Two random numbers in decimal, joined, so that a leftover folder or another install running at
// the same time does not share the name.
std::string uniqueSuffix() {
    std::random_device random;
    return std::to_string(random()) + std::to_string(random());
}

// Logs instead of throwing, because it runs where a failure to tidy up must not replace the real
// outcome.
void removeQuietly(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::remove_all(path, error);
    if (error) detail::dictationLogger().error("A speech model's leftover could not be removed: %{public}s", error.message());
}

// Renames the finished copy into place, moving whatever stood there aside first and removing it.
void moveIntoPlace(const std::filesystem::path& copy, const std::filesystem::path& target) {
    std::error_code error;
    // symlink_status does not follow a link, so a dangling link at the target is also found and
    // moved. The step is needed because a folder cannot be renamed over one that has entries, such
    // as an incomplete model.
    if (std::filesystem::exists(std::filesystem::symlink_status(target, error))) {
        const auto aside = target.parent_path() / ("." + target.filename().string() + "-old-" + uniqueSuffix());
        std::filesystem::rename(target, aside, error);
        if (error) throw CopyFailure("the earlier model cannot be moved aside");
        removeQuietly(aside);
    }
    // Both names have the same parent folder, so this is a plain rename without copying, and
    // readers never see a half-filled target.
    std::filesystem::rename(copy, target, error);
    if (error) throw CopyFailure("the copy cannot be renamed into place");
}

}  // namespace

// English keeps its default folder. A standard exception while looking for the data folder is
// logged and not passed on, so English still works without one.
SpeechModelAssets::Locations SpeechModelAssets::Locations::standard(const ConfigurationValues& configuration) {
    Locations locations;
    if (auto german = configuration.value(kGermanSourceName)) locations.germanSource = std::filesystem::path(*german);
    try {
        locations.installed = FileAccountRegistry::defaultFileURL().parent_path() / "speech";
    } catch (const std::exception& error) {
        // No data folder: nothing can be installed, and German stays unsupported.
        detail::dictationLogger().error("Speech models have no folder: %{public}s", std::string_view(error.what()));
        locations.germanSource.reset();
    }
    return locations;
}

SpeechModelAssets::SpeechModelAssets(Locations locations, AsyncRuntime& runtime)
    : locations_(std::move(locations)), runtime_(runtime) {}

// German gives "de" below the installed folder. An empty result means there is no data folder;
// test for it before joining a part, since "" / "en-us" would be a path relative to the working
// directory.
std::filesystem::path SpeechModelAssets::installedFolder(DictationLanguage language) const {
    if (language == DictationLanguage::english) return locations_.english;
    if (locations_.installed.empty()) return {};
    return locations_.installed / std::string(rawValue(language));
}

std::optional<PocketsphinxDecoder::Model> SpeechModelAssets::model(DictationLanguage language) const {
    const auto folder = installedFolder(language);
    if (folder.empty() || !holdsModel(folder)) return std::nullopt;
    return PocketsphinxDecoder::Model{folder / kAcousticModel, folder / kLanguageModel, folder / kDictionary};
}

DictationModelState SpeechModelAssets::state(DictationLanguage language) const {
    if (model(language)) return DictationModelState::installed;
    // The order matters: a model in place counts as installed even if its source folder is gone.
    // This branch also guarantees `install` both a source to dereference and a folder to install
    // into.
    if (language == DictationLanguage::german && locations_.germanSource && !locations_.installed.empty() &&
        holdsModel(*locations_.germanSource)) {
        return DictationModelState::needsDownload;
    }
    return DictationModelState::unsupported;
}

asio::awaitable<void> SpeechModelAssets::install(DictationLanguage language, Progress progress) const {
    // Accepts an empty `progress`. A callback that throws while the copy runs is treated like a
    // failed copy, as those calls stand inside the try block.
    const auto report = [&progress](double fraction) {
        if (progress) progress(fraction);
    };
    switch (state(language)) {
        case DictationModelState::installed: report(1.0); co_return;
        case DictationModelState::unsupported: throw DictationFailure(DictationError::modelUnsupported);
        case DictationModelState::needsDownload: break;
    }
    const std::filesystem::path target = installedFolder(language);
    // Shared, because the jobs run on other threads: each holds its own reference, so the streams
    // and the block live as long as any job that uses them.
    auto copy = std::make_shared<ModelCopy>();
    copy->source = *locations_.germanSource;
    // A handler may not contain co_await, so the exception is carried out of the catch block and
    // the clean-up awaited after it.
    std::exception_ptr failure;
    try {
        auto prepare = [copy, root = locations_.installed, target] {
            std::error_code error;
            std::filesystem::create_directories(root.parent_path(), error);
            makePrivateDirectory(root);
            // Set before the folder is made: from here on a failure finds a path to remove. It
            // lies in the same folder as the target, which the final rename relies on.
            copy->target = root / ("." + target.filename().string() + "-install-" + uniqueSuffix());
            makePrivateDirectory(copy->target);
            copy->files = partFiles(copy->source);
            for (const auto& file : copy->files) copy->total += file.second;
        };
        co_await runtime_.runBlocking(std::move(prepare));
        report(0.0);
        for (;;) {
            auto step = [copy] { return copy->step(); };
            if (!co_await runtime_.runBlocking(std::move(step))) break;
            // When every part is empty there is nothing to divide by.
            if (copy->total == 0) continue;
            // Below 1 until the copy is in place, so that 1.0 comes once, at the end.
            const double fraction = static_cast<double>(copy->copied) / static_cast<double>(copy->total);
            // For 3 MiB in one file the reports are 1/3, 2/3 and then the largest double below 1.
            // The cap also holds if a file grew after it was listed.
            report(std::min(fraction, std::nextafter(1.0, 0.0)));
        }
        auto place = [copy, target] { moveIntoPlace(copy->target, target); };
        co_await runtime_.runBlocking(std::move(place));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // An empty path means that preparing failed before a folder was chosen, so nothing is
        // there to remove.
        if (!copy->target.empty()) {
            // A cancelled coroutine's next await would throw at once; the leftover goes first.
            co_await asio::this_coro::reset_cancellation_state();
            auto discard = [copy] {
                copy->in.close();
                copy->out.close();
                removeQuietly(copy->target);
            };
            co_await runtime_.runBlocking(std::move(discard));
        }
        // Passed on unchanged, so that a caller can tell a cancelled install from a failed one.
        if (isCancellation(failure)) std::rethrow_exception(failure);
        try {
            // Thrown again only to reach its text for the log; the caller gets the general failure
            // below.
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            detail::dictationLogger().error("The %{public}s speech model could not be installed: %{public}s",
                              displayName(language), std::string_view(error.what()));
        }
        throw DictationFailure(DictationError::modelDownloadFailed);
    }
    // Reached only after the rename, so a caller that sees 1.0 can ask for the model.
    report(1.0);
}

}  // namespace velmo
