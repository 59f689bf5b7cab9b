/*
 * Builds the sentences shown over a drop well from a file count or a pair of byte sizes, leaving
 * the formatting of sizes to ComposerWording.
 */
#include "ui/composer/drop_wording.hpp"

#include "ui/composer/composer_wording.hpp"

namespace velmo {

std::string DropWording::attach(std::int64_t count) {
    // Zero and negative counts share the single-file text, so a number appears only from 2 on: 3
    // gives "Drop 3 files to attach".
    if (count < 2) return "Drop to attach";
    return "Drop " + std::to_string(count) + " files to attach";
}

std::string DropWording::newMail(std::int64_t count) {
    return count > 1 ? "Drop to start a new mail with these" : "Drop to start a new mail with this";
}

std::string DropWording::tooLargeToAttach(std::int64_t size, std::int64_t limit, const Locale& locale) {
    return "Too large to attach: " + ComposerWording::bytes(size, locale) + " of " + ComposerWording::bytes(limit, locale);
}

std::string DropWording::tooLargeToSend(std::int64_t total, std::int64_t limit, const Locale& locale) {
    return "Too large to send: " + ComposerWording::bytes(total, locale) + " of " + ComposerWording::bytes(limit, locale);
}

}  // namespace velmo
