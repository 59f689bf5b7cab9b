/*
 * Checks the hash, the exact rule texts, and how the lists are looked up or compiled through a
 * scripted store. That store records the identifiers it is asked for, so the tests can tell a list
 * that was found from one that was compiled. The coroutines are driven to their end by the manual
 * executor's run, which returns the result or lets the exception out.
 */
#include "ui/renderer/content_rules.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/async/manual_main_executor.hpp"
#include "ui/renderer/scripted_content_rule_list_store.hpp"

namespace velmo {
namespace {

// The identifier hashes whatever bytes it is given, so with "a" as the text its last part repeats
// the digits of the vector for "a".
TEST(ContentRulesTest, FnvVectors) {
    EXPECT_EQ(fnv1a64(""), 0xcbf29ce484222325ULL);
    EXPECT_EQ(fnv1a64("a"), 0xaf63dc4c8601ec8cULL);
    EXPECT_EQ(fnv1a64("foobar"), 0x85944171f73967e8ULL);
    // Written without leading zeros: a hash below 2^60 has fewer than 16 digits.
    EXPECT_EQ(ContentRules::identifier("block", "a"), "velmo.renderer.block.af63dc4c8601ec8c");
}

// The texts are compared byte for byte, because one changed byte gives a new identifier and so a
// new compilation. Rule order counts too: ignore-previous-rules cancels only rules before it, and
// in the images list block-cookies comes last and so stays in force.
TEST(ContentRulesTest, ListTextsAndIdentifiers) {
    EXPECT_EQ(ContentRules::blockJSON(),
              "[\n"
              "  {\"trigger\": {\"url-filter\": \".*\"}, \"action\": {\"type\": \"block\"}},\n"
              "  {\"trigger\": {\"url-filter\": \".*\"}, \"action\": {\"type\": \"block-cookies\"}},\n"
              "  {\"trigger\": {\"url-filter\": \"^velmo-cid:\"}, \"action\": {\"type\": \"ignore-previous-rules\"}}\n"
              "]");
    EXPECT_EQ(ContentRules::imagesJSON(),
              "[\n"
              "  {\"trigger\": {\"url-filter\": \".*\"}, \"action\": {\"type\": \"block\"}},\n"
              "  {\"trigger\": {\"url-filter\": \"^velmo-remote:\", \"resource-type\": [\"image\"]}, \"action\": {\"type\": "
              "\"ignore-previous-rules\"}},\n"
              "  {\"trigger\": {\"url-filter\": \"^velmo-cid:\"}, \"action\": {\"type\": \"ignore-previous-rules\"}},\n"
              "  {\"trigger\": {\"url-filter\": \".*\"}, \"action\": {\"type\": \"block-cookies\"}}\n"
              "]");
    // Sixteen digits and the closing null. Like the identifier, %llx writes lower case without
    // leading zeros.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(fnv1a64(ContentRules::imagesJSON())));
    EXPECT_EQ(ContentRules::identifier("images", ContentRules::imagesJSON()),
              std::string("velmo.renderer.images.") + hex);
}

// The store lives as long as the test, so a second compile() in the same test stands for a later
// launch that finds the lists already kept.
class ContentRulesCompileTest : public ::testing::Test {
protected:
    ContentRules::Compiled compile() { return main.run(ContentRules::compile(&store)); }

    ManualMainExecutor main;
    ScriptedContentRuleListStore store;
    const std::string blockID = ContentRules::identifier("block", ContentRules::blockJSON());
    const std::string imagesID = ContentRules::identifier("images", ContentRules::imagesJSON());
};

TEST_F(ContentRulesCompileTest, FirstLaunchCompilesBothAndTheNextOnlyLooksThemUp) {
    const auto first = compile();
    EXPECT_EQ(store.lookUps, (std::vector<std::string>{blockID, imagesID}));
    EXPECT_EQ(store.compiles, (std::vector<std::string>{blockID, imagesID}));
    EXPECT_EQ(first.blockEverything->identifier(), blockID);
    EXPECT_EQ(first.allowImages->identifier(), imagesID);

    store.lookUps.clear();
    store.compiles.clear();
    const auto second = compile();
    EXPECT_EQ(store.lookUps, (std::vector<std::string>{blockID, imagesID}));
    EXPECT_TRUE(store.compiles.empty());
    // Compares pointers: the store hands out the very list it kept.
    EXPECT_EQ(second.blockEverything, first.blockEverything);
}

TEST_F(ContentRulesCompileTest, ChangedTextCompilesThatListAlone) {
    compile();
    store.compiles.clear();
    std::string changed = ContentRules::imagesJSON();
    // A space for a line feed leaves the rules the same as JSON, yet the hash is taken over the
    // bytes, so the list counts as new.
    changed[changed.size() - 2] = ' ';  // the line feed before the closing bracket
    const auto list = main.run(ContentRules::loadOrCompile("images", changed, store));
    EXPECT_NE(list->identifier(), imagesID);
    EXPECT_EQ(store.compiles, (std::vector<std::string>{ContentRules::identifier("images", changed)}));
    // Both original lists are still stored under their own identifiers, so the count stays at the
    // one compilation of the changed text.
    compile();
    EXPECT_EQ(store.compiles.size(), 1U);
}

TEST_F(ContentRulesCompileTest, FailuresReachTheCaller) {
    EXPECT_THROW(main.run(ContentRules::compile(nullptr)), ContentRules::Failure);

    // The compiler's own error passes unchanged, and the second list is never asked for.
    store.refuse = [](const std::string&) { return std::make_exception_ptr(std::invalid_argument("bad rule 0")); };
    try {
        compile();
        // Without this, a compile that threw nothing would pass unnoticed.
        FAIL() << "compiled";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "bad rule 0");
    }
    EXPECT_EQ(store.compiles, (std::vector<std::string>{blockID}));

    // The refusal is lifted first, or its error would come again. With neither list nor error from
    // the store, loadOrCompile throws its own Failure.
    store.refuse = nullptr;
    store.answersNothing = true;
    try {
        compile();
        FAIL() << "compiled";
    } catch (const ContentRules::Failure& failure) {
        EXPECT_EQ(failure.kind, ContentRules::Failure::Kind::compilationFailed);
    }
    EXPECT_TRUE(store.stored.empty());
}

}  // namespace
}  // namespace velmo
