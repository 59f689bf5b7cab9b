/*
 * Runs one table of inputs through the decoder, with the attribute rule switched per case. Several
 * inputs appear under both settings or mix decoded and literal references, so a case also shows
 * where reading resumes after each "&".
 */
#include "core/content/character_references.hpp"

#include <string>

#include <gtest/gtest.h>

namespace velmo {
namespace {

// Named so that the table says which rule applies where a bare true or false would not.
constexpr bool kAttribute = true;
constexpr bool kText = false;
const std::string kReferenceReplacement = "\xEF\xBF\xBD";

TEST(CharacterReferences, DecodesByTheRulesOfMail) {
    // The expected "2024" is a literal of its own because a hexadecimal escape takes in all hex
    // digits that follow it. The 40 digits "F" would overflow 32 bits many times over, so that
    // case depends on the decoder holding the value at its upper bound.
    const struct {
        const char* name;
        std::string input;
        bool inAttribute;
        std::string decoded;
    } cases[] = {
        {"no ampersand", "plain \xC3\xA9 text", kAttribute, "plain \xC3\xA9 text"},
        {"a named reference", "&Auml;&hellip;&tilde;", kAttribute, "\xC3\x84\xE2\x80\xA6\xCB\x9C"},
        {"names are case-sensitive", "&LT;&AMP;", kText, "&LT;&AMP;"},
        {"names outside the table stay", "&notin; &apos &zwj", kText, "&notin; &apos &zwj"},
        {"only legacy names go without ;", "&hellip &Auml", kText, "&hellip &Auml"},
        {"a decoded & is not read again", "&amp;copy", kAttribute, "&copy"},
        {"a lone & and one at the end", "a & b &&amp;&", kAttribute, "a & b &&&"},
        {"the attribute rule keeps a legacy name before a letter", "&copy2024", kAttribute, "&copy2024"},
        {"and in text decodes it", "&copy2024", kText, "\xC2\xA9" "2024"},
        {"and before =", "a&ampb=c&lt=1", kAttribute, "a&ampb=c&lt=1"},
        {"legacy names before other bytes decode", "&lt &gt.&quot&nbsp;&reg", kAttribute,
         "< >.\x22\xC2\xA0\xC2\xAE"},
        {"in text the prefix decodes and the rest stays", "&ampfoo &ltx;", kText, "&foo <x;"},
        {"the first legacy prefix wins", "&amplt", kText, "&lt"},
        {"decimal without ;", "&#65", kAttribute, "A"},
        {"decimal with ; and leading zeros", "&#0065;B", kAttribute, "AB"},
        {"hexadecimal", "&#x41;&#X6a;", kAttribute, "Aj"},
        {"a non-digit ends the number", "&#65x&#x41g", kAttribute, "AxAg"},
        {"no digits", "&#x;&#;&#a", kAttribute, "&#x;&#;&#a"},
        {"# or x at the end", "&#", kAttribute, "&#"},
        {"x at the end", "&#x", kAttribute, "&#x"},
        {"zero", "&#0;", kAttribute, kReferenceReplacement},
        {"surrogates", "&#xD800;&#xDFFF;", kAttribute, kReferenceReplacement + kReferenceReplacement},
        {"past the last scalar", "&#99999999;&#x110000;&#x" + std::string(40, 'F') + ";", kAttribute,
         kReferenceReplacement + kReferenceReplacement + kReferenceReplacement},
        {"the last scalar and a control", "&#x10FFFF;&#9;", kAttribute, "\xF4\x8F\xBF\xBF\t"},
        {"no remapping of 0x80 to 0x9F", "&#128;&#x9F;", kAttribute, "\xC2\x80\xC2\x9F"},
    };
    for (const auto& c : cases) {
        // Adds the case's name to a failure message, as all cases share one expectation.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeCharacterReferences(c.input, c.inAttribute), c.decoded);
    }
}

}  // namespace
}  // namespace velmo
