/*
 * Tests the lookup and installation of speech models on real folders, with the package's English
 * model also standing in for a German one. Each model test builds its assets over one temporary
 * installed folder, blocks on the install coroutine, and then checks the reported fractions, the
 * state and what is left on disk. The last test checks only how the German source folder is
 * chosen. Without the package the fixture skips all of them.
 */
#include "core/dictation/speech_model_assets.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>

#include "core/dictation/dictation_failure.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/files/configuration_file.hpp"
#include "platform/files/temporary_directory.hpp"

namespace velmo {
namespace {



const std::filesystem::path kEnglishModelFolder = "/usr/share/pocketsphinx/model/en-us";

// The package's English model, linked part by part into a folder that stands for a German one.
void linkEnglishModel(const std::filesystem::path& folder) {
    // The folder itself is real and its entries are links, so an install from here has to follow
    // links to get at the contents.
    std::filesystem::create_directories(folder / "en-us");
    for (const auto& entry : std::filesystem::directory_iterator(kEnglishModelFolder / "en-us")) {
        std::filesystem::create_symlink(entry.path(), folder / "en-us" / entry.path().filename());
    }
    std::filesystem::create_symlink(kEnglishModelFolder / "en-us.lm.bin", folder / "en-us.lm.bin");
    std::filesystem::create_symlink(kEnglishModelFolder / "cmudict-en-us.dict", folder / "cmudict-en-us.dict");
}

class SpeechModelAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test's body from running.
        if (!std::filesystem::is_directory(kEnglishModelFolder)) GTEST_SKIP() << "pocketsphinx-en-us is not installed";
    }

    SpeechModelAssets assets(std::optional<std::filesystem::path> german) {
        // Every object made here shares `installed_` and `runtime_`, and holds the runtime by
        // reference, so it must not outlive the fixture.
        return SpeechModelAssets({.english = kEnglishModelFolder, .germanSource = german, .installed = installed_}, runtime_);
    }
    // Runs the installation, recording every fraction it reports; the failure's case, if any.
    std::optional<DictationError> install(const SpeechModelAssets& models, DictationLanguage language,
                                          std::vector<double>& fractions) {
        // Only a DictationFailure becomes a return value; any other exception leaves the helper
        // and fails the test.
        try {
            blockOn(runtime_.workers(), models.install(language, [&](double fraction) { fractions.push_back(fraction); }));
            return std::nullopt;
        } catch (const DictationFailure& failure) {
            return failure.which();
        }
    }
    std::vector<std::filesystem::path> installedEntries() const {
        std::vector<std::filesystem::path> entries;
        if (!std::filesystem::exists(installed_)) return entries;
        // Names that begin with a dot are listed too, so a leftover ".de-install-" or ".de-old-"
        // folder would show up in the checks.
        for (const auto& entry : std::filesystem::directory_iterator(installed_)) entries.push_back(entry.path().filename());
        return entries;
    }

    AsyncRuntime runtime_{2, 1};
    TemporaryDirectory folder_;
    // Built from `folder_`, which must therefore be declared before it. None of the three levels
    // exists at the start, so an install has to make them all.
    const std::filesystem::path installed_ = folder_.path() / "data" / "velmo" / "speech";
};

TEST_F(SpeechModelAssetsTest, EnglishIsThePackagesModelAndInstallsAtOnce) {
    const auto models = assets(std::nullopt);
    EXPECT_EQ(models.state(DictationLanguage::english), DictationModelState::installed);
    const auto english = models.model(DictationLanguage::english);
    ASSERT_TRUE(english);
    EXPECT_EQ(english->acousticModel, kEnglishModelFolder / "en-us");
    EXPECT_EQ(english->languageModel, kEnglishModelFolder / "en-us.lm.bin");
    EXPECT_EQ(english->dictionary, kEnglishModelFolder / "cmudict-en-us.dict");
    std::vector<double> fractions;
    EXPECT_EQ(install(models, DictationLanguage::english, fractions), std::nullopt);
    // A single 1.0 without a 0.0 before it shows that no copy was started.
    EXPECT_EQ(fractions, std::vector<double>{1.0});
}

TEST_F(SpeechModelAssetsTest, GermanWithoutAFolderIsUnsupported) {
    // Two ways to have no source: none named, and one named that does not exist. Both must give
    // the same answer.
    for (const auto& source : {std::optional<std::filesystem::path>(), std::optional<std::filesystem::path>(folder_.path() / "nothing")}) {
        const auto models = assets(source);
        EXPECT_EQ(models.state(DictationLanguage::german), DictationModelState::unsupported);
        EXPECT_FALSE(models.model(DictationLanguage::german));
        std::vector<double> fractions;
        EXPECT_EQ(install(models, DictationLanguage::german, fractions), DictationError::modelUnsupported);
        // The refusal comes before any report, so not even 0.0 may appear.
        EXPECT_TRUE(fractions.empty());
    }
}

TEST_F(SpeechModelAssetsTest, GermanIsCopiedIntoAPrivateFolderWithItsProgress) {
    const auto source = folder_.path() / "german";
    linkEnglishModel(source);
    const auto models = assets(source);
    EXPECT_EQ(models.state(DictationLanguage::german), DictationModelState::needsDownload);

    std::vector<double> fractions;
    EXPECT_EQ(install(models, DictationLanguage::german, fractions), std::nullopt);
    // The least a copy can report: 0.0 after listing, a fraction for a block, and 1.0 at the end.
    ASSERT_GE(fractions.size(), 3u);
    EXPECT_EQ(fractions.front(), 0.0);
    EXPECT_EQ(fractions.back(), 1.0);
    // The last block brings the copied bytes up to the total; without the cap in `install` it
    // would report a second 1.0.
    EXPECT_EQ(std::ranges::count(fractions, 1.0), 1);
    // Equal neighbours are allowed: a step that only meets the end of a file adds no bytes and
    // repeats the fraction.
    EXPECT_TRUE(std::ranges::is_sorted(fractions));

    EXPECT_EQ(models.state(DictationLanguage::german), DictationModelState::installed);
    const auto german = models.model(DictationLanguage::german);
    ASSERT_TRUE(german);
    // The language shows only in the folder "de"; the parts keep the same file names as in the
    // English model.
    EXPECT_EQ(german->languageModel, installed_ / "de" / "en-us.lm.bin");
    // The source part is a link, so this proves that its contents were copied and not the link.
    EXPECT_FALSE(std::filesystem::is_symlink(german->languageModel));
    EXPECT_EQ(std::filesystem::file_size(german->languageModel), std::filesystem::file_size(kEnglishModelFolder / "en-us.lm.bin"));
    // A file inside the acoustic model folder, which checks that the copy keeps the nested path.
    EXPECT_EQ(std::filesystem::file_size(german->acousticModel / "mdef"), std::filesystem::file_size(kEnglishModelFolder / "en-us" / "mdef"));
    struct stat status {};
    ASSERT_EQ(::stat((installed_ / "de").c_str(), &status), 0);
    // The mask drops the file type bits of st_mode. The mode was given to the temporary folder and
    // has to survive the rename.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    // Exactly one entry: the temporary folder became "de" and nothing stayed beside it.
    EXPECT_EQ(installedEntries(), std::vector<std::filesystem::path>{"de"});

    // In place, it installs at once.
    fractions.clear();
    EXPECT_EQ(install(models, DictationLanguage::german, fractions), std::nullopt);
    EXPECT_EQ(fractions, std::vector<double>{1.0});
}

TEST_F(SpeechModelAssetsTest, AnUnreadablePartFailsTheCopyAndLeavesNothing) {
    const auto source = folder_.path() / "german";
    linkEnglishModel(source);
    // A link to nothing cannot be read, not even by root.
    std::filesystem::create_symlink(folder_.path() / "gone", source / "en-us" / "feat.extra");
    const auto models = assets(source);
    std::vector<double> fractions;
    // The dangling link is met while the files are listed, before any byte is copied, but after
    // the temporary folder was made. That folder is what the clean-up has to remove.
    EXPECT_EQ(install(models, DictationLanguage::german, fractions), DictationError::modelDownloadFailed);
    EXPECT_EQ(std::ranges::count(fractions, 1.0), 0);
    EXPECT_TRUE(installedEntries().empty());
    // The three parts of the source are still there by kind, as the state does not look inside
    // "en-us", so the install can be tried again.
    EXPECT_EQ(models.state(DictationLanguage::german), DictationModelState::needsDownload);
}

TEST_F(SpeechModelAssetsTest, TheGermanFolderIsNamedByTheConfigurationOrTheEnvironment) {
    // Each case gives the configuration file's values, the environment's value and the expected
    // source folder. The last one sets an empty string in both places and expects it to count as
    // no folder.
    const struct {
        const char* name;
        std::map<std::string, std::string> file;
        std::optional<std::string> environment;
        std::optional<std::filesystem::path> expected;
    } cases[] = {
        {"neither", {}, std::nullopt, std::nullopt},
        {"the file", {{"VELMO_GERMAN_SPEECH_MODEL", "/models/de"}}, std::nullopt, std::filesystem::path("/models/de")},
        {"the environment over the file", {{"VELMO_GERMAN_SPEECH_MODEL", "/models/de"}}, "/elsewhere/de",
         std::filesystem::path("/elsewhere/de")},
        {"an empty value", {{"VELMO_GERMAN_SPEECH_MODEL", ""}}, "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The lookup passed in takes the place of the process environment, so a variable set on
        // the machine does not change the result.
        const ConfigurationValues configuration(c.file, [&](const std::string& name) -> std::optional<std::string> {
            return name == "VELMO_GERMAN_SPEECH_MODEL" ? c.environment : std::nullopt;
        });
        // `standard` drops the source when it finds no data folder, so the cases with a path also
        // need that folder to be found.
        EXPECT_EQ(SpeechModelAssets::Locations::standard(configuration).germanSource, c.expected);
    }
}

}  // namespace
}  // namespace velmo
