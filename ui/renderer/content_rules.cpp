#include "ui/renderer/content_rules.hpp"

#include <charconv>
#include <utility>

#include "platform/async/resumer.hpp"

namespace velmo {
namespace {

using ListResult = std::pair<std::shared_ptr<const ContentRuleList>, std::exception_ptr>;

std::string replacing(std::string_view text, std::string_view placeholder, std::string_view value) {
    std::string out;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(placeholder, start)) != std::string_view::npos;
         start = at + placeholder.size()) {
        out.append(text.substr(start, at - start)).append(value);
    }
    out.append(text.substr(start));
    return out;
}

// The template both lists are made from; "{scheme}" becomes the inline-image scheme's name and
// "{remote}" the remote-image scheme's.
std::string withScheme(std::string_view text) {
    return replacing(replacing(text, "{scheme}", kInlineImageScheme), "{remote}", kRemoteImageScheme);
}

// Waits for one completion of the store. Errors travel as values, so that a look-up error can be
// dropped and a compile error passed on as it came.
asio::awaitable<ListResult> answer(std::function<void(ContentRuleListStore::Completion)> call) {
    std::function<void(std::shared_ptr<Resumer<ListResult>>)> registration =
        [call = std::move(call)](std::shared_ptr<Resumer<ListResult>> resumer) {
            call([resumer](std::shared_ptr<const ContentRuleList> list, std::exception_ptr error) {
                resumer->resume(ListResult{std::move(list), std::move(error)});
            });
        };
    co_return co_await park<ListResult>(std::move(registration));
}

}  // namespace

std::uint64_t fnv1a64(std::string_view bytes) noexcept {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char byte : bytes) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

const std::string& ContentRules::blockJSON() {
    static const std::string json = withScheme(
        "[\n"
        "  {\"trigger\": {\"url-filter\": \".*\"}, \"action\": {\"type\": \"block\"}},\n"
        "  {\"trigger\": {\"url-filter\": \".*\"}, \"action\": {\"type\": \"block-cookies\"}},\n"
        "  {\"trigger\": {\"url-filter\": \"^{scheme}:\"}, \"action\": {\"type\": \"ignore-previous-rules\"}}\n"
        "]");
    return json;
}

const std::string& ContentRules::imagesJSON() {
    // Web images come only through the remote-image scheme, which the application fetches after
    // checking where each address and redirect leads: the engine itself connects nowhere. The
    // engine loads a cursor's or a filter's source as an image too, which no resource type tells
    // apart: the CSS sanitiser writes web sources only where a property paints an image.
    static const std::string json = withScheme(
        "[\n"
        "  {\"trigger\": {\"url-filter\": \".*\"}, \"action\": {\"type\": \"block\"}},\n"
        "  {\"trigger\": {\"url-filter\": \"^{remote}:\", \"resource-type\": [\"image\"]}, "
        "\"action\": {\"type\": \"ignore-previous-rules\"}},\n"
        "  {\"trigger\": {\"url-filter\": \"^{scheme}:\"}, \"action\": {\"type\": \"ignore-previous-rules\"}},\n"
        "  {\"trigger\": {\"url-filter\": \".*\"}, \"action\": {\"type\": \"block-cookies\"}}\n"
        "]");
    return json;
}

std::string ContentRules::identifier(std::string_view name, std::string_view json) {
    char hex[16];
    const auto end = std::to_chars(hex, hex + sizeof hex, fnv1a64(json), 16).ptr;
    std::string id = "velmo.renderer.";
    id.append(name).append(".").append(hex, end);
    return id;
}

asio::awaitable<ContentRules::Compiled> ContentRules::compile(ContentRuleListStore* store) {
    if (store == nullptr) throw Failure(Failure::Kind::compilationFailed);
    Compiled compiled;
    compiled.blockEverything = co_await loadOrCompile(kBlockName, blockJSON(), *store);
    compiled.allowImages = co_await loadOrCompile(kImagesName, imagesJSON(), *store);
    co_return compiled;
}

asio::awaitable<std::shared_ptr<const ContentRuleList>> ContentRules::loadOrCompile(
    std::string_view name, const std::string& json, ContentRuleListStore& store) {
    const std::string id = identifier(name, json);
    std::function<void(ContentRuleListStore::Completion)> lookUp = [&store, id](ContentRuleListStore::Completion done) {
        store.lookUp(id, std::move(done));
    };
    auto found = co_await answer(std::move(lookUp));
    // A look-up error means the store has never seen this identifier: compile it.
    if (!found.second && found.first) co_return std::move(found.first);
    std::function<void(ContentRuleListStore::Completion)> compileList =
        [&store, id, json](ContentRuleListStore::Completion done) { store.compile(id, json, std::move(done)); };
    auto made = co_await answer(std::move(compileList));
    if (made.second) std::rethrow_exception(made.second);
    if (!made.first) throw Failure(Failure::Kind::compilationFailed);
    co_return std::move(made.first);
}

}  // namespace velmo
