#pragma once
// The two content rule lists that keep the mail web views off the network, and their compilation
// through a rule-list store that keeps compiled lists between launches.
#include <asio/awaitable.hpp>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ui/renderer/inline_image_providing.hpp"

namespace velmo {

// The FNV-1a 64-bit hash (standard offset basis and prime) of the bytes.
[[nodiscard]] std::uint64_t fnv1a64(std::string_view bytes) noexcept;

// One compiled list, as the store hands it out. The application's store wraps its toolkit's
// filter object in a subclass.
class ContentRuleList {
public:
    virtual ~ContentRuleList() = default;
    [[nodiscard]] virtual const std::string& identifier() const = 0;
};

// The store that compiles JSON rule lists and keeps them by identifier. Each call answers its
// completion exactly once, on the main thread: an error, or else the list (which may be absent).
class ContentRuleListStore {
public:
    using Completion = std::function<void(std::shared_ptr<const ContentRuleList>, std::exception_ptr)>;

    virtual ~ContentRuleListStore() = default;
    virtual void lookUp(const std::string& identifier, Completion completion) = 0;
    virtual void compile(const std::string& identifier, const std::string& json, Completion completion) = 0;
};

struct ContentRules {
    struct Compiled {
        std::shared_ptr<const ContentRuleList> blockEverything;
        std::shared_ptr<const ContentRuleList> allowImages;
    };

    class Failure : public std::runtime_error {
    public:
        enum class Kind { compilationFailed };
        explicit Failure(Kind kind) : std::runtime_error("The content rule lists could not be compiled."), kind(kind) {}
        Kind kind;
        bool operator==(const Failure& other) const noexcept { return kind == other.kind; }
    };

    static constexpr std::string_view kBlockName = "block";
    static constexpr std::string_view kImagesName = "images";

    // The lists' texts, built once per process.
    [[nodiscard]] static const std::string& blockJSON();
    [[nodiscard]] static const std::string& imagesJSON();
    // "velmo.renderer." + name + "." + the lower-case hexadecimal FNV-1a hash of the JSON.
    [[nodiscard]] static std::string identifier(std::string_view name, std::string_view json);

    // Loads or compiles "block", then "images". Without a store: Failure compilationFailed.
    // Runs on the main thread.
    [[nodiscard]] static asio::awaitable<Compiled> compile(ContentRuleListStore* store);
    // Takes the list the store already holds under the list's identifier, else compiles it. A
    // look-up error is dropped; a compile error reaches the caller as it came.
    [[nodiscard]] static asio::awaitable<std::shared_ptr<const ContentRuleList>> loadOrCompile(
        std::string_view name, const std::string& json, ContentRuleListStore& store);
};

}  // namespace velmo

template <>
struct std::hash<velmo::ContentRules::Failure> {
    std::size_t operator()(const velmo::ContentRules::Failure& failure) const noexcept {
        return static_cast<std::size_t>(failure.kind);
    }
};
