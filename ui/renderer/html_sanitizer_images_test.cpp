// Images, tracking pixels and links through the whole pass: what reaches the page and what the
// reading pane is told was blocked, removed or cleaned.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/renderer/html_sanitizer.hpp"
#include "ui/renderer/html_sanitizer_checks.hpp"

namespace velmo {
namespace {

// Runs short HTML snippets through a new sanitiser and compares the body inside the wrapper,
// character for character, with a written-out result, together with the counts the message
// carries. Image cases mostly sit in tables that a loop walks under one remote content policy, so
// a case belongs in the table whose policy it needs. Link cases put several anchors in one body,
// because numbering and counting are shared across a message. The constant here has to equal the
// sanitiser's own blocked image source, which is local to its source file and so is repeated.
const std::string kBlank = "data:image/gif;base64,R0lGODlhAQABAAAAACH5BAEKAAEALAAAAAABAAEAAAICTAEAOw==";

SanitizedMessage sanitizedImages(const std::string& html, RemoteContentPolicy policy = RemoteContentPolicy::blocked) {
    return HTMLSanitizer({.remoteContent = policy, .messageKey = "m0"}).sanitize(html);
}

// The counts come last and default to zero, so a case that blocks and removes nothing ends after
// its expected text, while one with trackers alone must still spell out the 0 before them.
struct ImageCase {
    const char* name;
    std::string html;
    std::string expected;  // inside the wrapper
    // Counts addresses, not tags: the http and https forms of one image address in the same mail
    // give 1.
    int blocked = 0;       // blockedRemoteImageCount
    // Goes up once for each image dropped or element style cleared, so five hidden images give 5.
    int trackers = 0;      // removedTrackerCount
};

TEST(HTMLSanitizerImages, WritesEachImageAsItselfAPlaceholderOrNothing) {
    // The expected results turn on three sizes. Both sides at most 2 make a tracker, as with 2px
    // by 0.4px; both at least 24 make a box; and a box shows its label only from 80 by 28. So 100
    // by 24 is a box without visible text, and 60 by 20 stays a blank image with its height
    // reserved. Attributes are compared in the order they are written: those kept from the tag,
    // then the source and marker, then an empty alt if none was given, and the style last.
    const ImageCase cases[] = {
        {"no source", "<img alt='x'>", ""},
        {"a rejected source", "<img src='about:blank'><img src='http:\\\\x'>", ""},
        {"an inline image", "<img src='cid:logo' alt='Logo'>", "<img alt=\"Logo\" src=\"velmo-cid://m0/logo\">"},
        {"a data image gets an empty alt", "<img src='data:image/png;base64,iVBO' hspace='12345' vspace='4'>",
         "<img vspace=\"4\" src=\"data:image/png;base64,iVBO\" alt=\"\">"},
        {"a large blocked image becomes a labelled box",
         "<img src='https://shop.example/sale.png' width='600' height='300' alt='Sale'>",
         "<span data-velmo-blocked=\"box\" role=\"img\" aria-label=\"Sale\" style=\"width:600px;--velmo-h:300px\">Sale"
         "</span>",
         1},
        {"the box keeps the image's names and style, in their order",
         "<img lang=de title='T' id='hero' class='wide' src='//shop.example/a.png' style='border:0' width='80' "
         "height='28.5' alt=' <Sale> '>",
         "<span class=\"wide\" id=\"hero\" title=\"T\" lang=\"de\" data-velmo-blocked=\"box\" role=\"img\" "
         "aria-label=\"&lt;Sale&gt;\" style=\"width:80px;border:0;--velmo-h:29px\">&lt;Sale&gt;</span>",
         1},
        {"a box under 28 high has no visible label",
         "<img src='https://shop.example/a.png' width='100' height='24' alt='Sale' aria-label='x'>",
         "<span data-velmo-blocked=\"box\" role=\"img\" aria-label=\"Sale\" style=\"width:100px;--velmo-h:24px\"></span>", 1},
        {"a small blocked image keeps its box and height",
         "<img src='https://shop.example/a.png' width='60' height='20'>",
         "<img width=\"60\" height=\"20\" src=\"" + kBlank +
             "\" data-velmo-blocked=\"space\" alt=\"\" style=\"--velmo-h:20px\">",
         1},
        {"without a height none is reserved; one URL counts once",
         "<img src='https://shop.example/a.png' width='1'><img src='http://shop.example/a.png'>",
         "<img width=\"1\" src=\"" + kBlank + "\" data-velmo-blocked=\"space\" alt=\"\"><img src=\"" + kBlank +
             "\" data-velmo-blocked=\"space\" alt=\"\">",
         1},
        {"a percent width is not a length; the style's is",
         "<img src='https://shop.example/a.png' width='50%' height='30' style='width: 40PX !important'>",
         "<span data-velmo-blocked=\"box\" role=\"img\" style=\"width:40px;width:40PX !important;--velmo-h:30px\">"
         "</span>",
         1},
        {"a pixel image is a tracker, not a blocked image",
         "<img src='https://shop.example/p.png' width='1' height='1'><img src='https://shop.example/q.png' "
         "style='width:2px;height:0.4px'>",
         "", 0, 2},
        {"a known tracking address of any size", "<img src='https://mailtrack.io/trace/1' width='600' height='300'>",
         "", 0, 1},
        {"hidden images are trackers",
         "<img src='https://a.example/1' style='DISPLAY: none'><img src='https://a.example/2' style='opacity:0;'>"
         "<img src='https://a.example/3' hidden><img src='https://a.example/4' style='visibility : hidden'>"
         "<img src='https://a.example/5' style='opacity:0 !important'>",
         "", 0, 5},
        {"half transparent is not hidden", "<img src='https://a.example/1' style='opacity:0.5'>",
         "<img src=\"" + kBlank + "\" data-velmo-blocked=\"space\" alt=\"\" style=\"opacity:0.5\">", 1},
    };
    for (const auto& c : cases) {
        const SanitizedMessage message = sanitizedImages(c.html);
        // If the wrapper is not the plain one, the helper returns a "no plain wrapper" message
        // instead of a body, so that failure shows up here as a mismatch too, even for cases that
        // expect nothing.
        EXPECT_EQ(insideBodyWrapper(message.bodyHTML), c.expected) << c.name;
        EXPECT_EQ(message.blockedRemoteImageCount, c.blocked) << c.name;
        EXPECT_EQ(message.removedTrackerCount, c.trackers) << c.name;
    }
    // Both spellings name the same part once the scheme's case, the percent escapes and the angle
    // brackets are dealt with, so the list holds one entry.
    EXPECT_EQ(sanitizedImages("<img src='cid:logo'><img src='CID:%3Clogo%3E'>").inlineContentIDs,
              std::vector<std::string>{"logo"});
}

TEST(HTMLSanitizerImages, AllowedImagesLoadButTrackersDoNot) {
    // Allowing remote content does not skip the tracker check, which comes before the source is
    // written. For a background the limit is again 2 on both sides: 1 by 3 keeps it, while 1 by 1
    // clears the element's whole style, harmless colour included, and leaves the width and height
    // attributes. Loopback and private network addresses stay blocked under this policy, and a
    // background among them adds to the blocked count, hence 3 for two images and one cell.
    const ImageCase cases[] = {
        {"an allowed image", "<img src='http://shop.example/a.png' width='60'>",
         "<img width=\"60\" src=\"velmo-remote:https://shop.example/a.png\" alt=\"\">"},
        {"pixel, hidden and known tracking images",
         "<img src='https://a.example/1' width=1 height=1><img src='https://a.example/2' hidden>"
         "<img src='https://a.example/e/o/x.gif'>",
         "", 0, 3},
        {"a pixel-sized cell with a remote background loses its style",
         "<table><tr><td width='1' height='1' style='background-image:url(https://t.example/p.gif);color:red'>x</td>"
         "</tr></table>",
         "<table><tr><td width=\"1\" height=\"1\">x</td></tr></table>", 0, 1},
        {"a pixel-sized background from the attribute, sized by its style",
         "<table><tr><td background='https://t.example/p.gif' style='width:1px;height:2px'>x</td></tr></table>",
         "<table><tr><td>x</td></tr></table>", 0, 1},
        {"a larger cell keeps its background",
         "<table><tr><td width='1' height='3' background='https://t.example/p.gif'>x</td></tr></table>",
         "<table><tr><td width=\"1\" height=\"3\" style=\"background-image:url(&quot;velmo-remote:https://t.example/p.gif&quot;)\">x"
         "</td></tr></table>"},
        {"images and backgrounds of this machine's network stay blocked and count as such",
         "<img src='http://127.0.0.1/a.png' width=10 height=10><img src='//localhost/b.png'>"
         "<table><tr><td background='https://192.168.1.1/c.png'>x</td></tr></table>",
         "<img width=\"10\" height=\"10\" src=\"" + kBlank + "\" data-velmo-blocked=\"space\" alt=\"\" "
         "style=\"--velmo-h:10px\"><img src=\"" + kBlank + "\" data-velmo-blocked=\"space\" alt=\"\">"
         "<table><tr><td>x</td></tr></table>",
         3},
    };
    for (const auto& c : cases) {
        const SanitizedMessage message = sanitizedImages(c.html, RemoteContentPolicy::allowed);
        EXPECT_EQ(insideBodyWrapper(message.bodyHTML), c.expected) << c.name;
        EXPECT_EQ(message.blockedRemoteImageCount, c.blocked) << c.name;
        EXPECT_EQ(message.removedTrackerCount, c.trackers) << c.name;
    }
}

// A pixel-sized element's background is a tracker whichever way its style brings the web source.
TEST(HTMLSanitizerImages, PixelBackgroundsAreTrackersInEveryFormOfSource) {
    const ImageCase cases[] = {
        {"an image set's string", "<div style='width:1px;height:1px;background:image-set(\"https://t.example/p.gif\" 1x)'>x</div>",
         "<div>x</div>", 0, 1},
        {"a var() fallback in an image set",
         "<table><tr><td width=1 height=1 style='background-image:image-set(var(--none, \"//t.example/p.gif\") 1x)'>x"
         "</td></tr></table>",
         "<table><tr><td width=\"1\" height=\"1\">x</td></tr></table>", 0, 1},
        {"a scheme in capitals", "<div style='background:url(HTTPS://t.example/p.gif);width:1px;height:1px'>x</div>",
         "<div>x</div>", 0, 1},
    };
    // Compares the body and the tracker count only; a blocked count given in one of these cases
    // would not be looked at.
    for (const auto& c : cases) {
        const SanitizedMessage message = sanitizedImages(c.html, RemoteContentPolicy::allowed);
        EXPECT_EQ(insideBodyWrapper(message.bodyHTML), c.expected) << c.name;
        EXPECT_EQ(message.removedTrackerCount, c.trackers) << c.name;
    }
}

// A length that is no writable whole number counts as missing and never reaches a conversion.
TEST(HTMLSanitizerImages, LengthsThatAreNoWholeNumberCountAsMissing) {
    // "nan" and the infinities fail the finite check, while 1e300 and 9e9 are finite but beyond
    // the range of int. Only 1e-300 is accepted, since it rounds to 0.
    for (const std::string length : {"nan", "inf", "-inf", "infinity", "1e300", "-1e300", "1e-300", "9e9"}) {
        const std::string style = "width:" + length + ";height:" + length;
        // The height attribute of 30 is read before the style's height. Without it, 1e-300 would
        // make the image a tracker and leave no marker to find. With it, the width is either
        // missing or under 24, so each length ends as the blank blocked image.
        const SanitizedMessage image = sanitizedImages("<img src='https://a.example/i.png' height='30' style='" + style + "'>");
        EXPECT_NE(image.bodyHTML.find("data-velmo-blocked"), std::string::npos) << length;
        const SanitizedMessage cell = sanitizedImages(
            "<table><td style='background:url(https://t.example/p.gif);" + style + "'>x</table>", RemoteContentPolicy::allowed);
        // For 1e-300 both sides are at most 2, so the background is removed and counted. The other
        // lengths leave the cell's size unknown, and an element of unknown size is not treated as
        // a pixel.
        EXPECT_EQ(cell.removedTrackerCount, length == "1e-300" ? 1 : 0) << length;
    }
    // Rounded half away from zero.
    EXPECT_NE(sanitizedImages("<img src='https://a.example/i.png' style='height:2.5px;width:3'>").bodyHTML.find("--velmo-h:3px"),
              std::string::npos);
}

TEST(HTMLSanitizerLinks, NumbersEachTargetOnceAndDropsWhatCannotOpen) {
    const SanitizedMessage message = sanitizedImages(
        "<a href='https://example.com/a'>1</a><a href=' https://example.com/a\n'>2</a><a href='mailto:a@example.com'>3"
        "</a><a href='#top'>4</a><a href='# x'>5</a><a href='ftp://h/f'>6</a><a href='javascript:alert(1)'>7</a>"
        "<a href='#velmo-body'>8</a><p href='https://example.com/a'>9</p>");
    // A refused link loses its href but keeps its element and text. "# x" is refused because
    // filtering would change the identifier, "#velmo-body" because that name belongs to the
    // renderer, and the paragraph gets no link although its address is a good one.
    EXPECT_EQ(insideBodyWrapper(message.bodyHTML),
              "<a href=\"velmo-link://m0/0\">1</a><a href=\"velmo-link://m0/0\">2</a><a href=\"velmo-link://m0/1\">3</a>"
              "<a href=\"#top\">4</a><a>5</a><a>6</a><a>7</a><a>8</a><p>9</p>");
    // Must stop the test on failure, because the lines after it index into the list.
    ASSERT_EQ(message.links.size(), 2U);
    EXPECT_EQ(message.links[0].url.text(), "https://example.com/a");
    EXPECT_EQ(message.links[1].url.text(), "mailto:a@example.com");
    EXPECT_EQ(message.trackedLinkCount, 0);
}

TEST(HTMLSanitizerLinks, CountsEachCleanedLinkOnceAndOpensItsCleanForm) {
    // The first two addresses differ only in their tracking parameters and clean to the same URL,
    // so they share number 0. The fourth is already clean and shares number 1 with the third.
    const SanitizedMessage message = sanitizedImages(
        "<a href='https://example.com/?utm_source=x'>1</a><a href='https://example.com/?utm_medium=y'>2</a>"
        "<a href='https://example.org/?fbclid=z'>3</a><a href='https://example.org/'>4</a>");
    EXPECT_EQ(insideBodyWrapper(message.bodyHTML),
              "<a href=\"velmo-link://m0/0\">1</a><a href=\"velmo-link://m0/0\">2</a><a href=\"velmo-link://m0/1\">3</a>"
              "<a href=\"velmo-link://m0/1\">4</a>");
    ASSERT_EQ(message.links.size(), 2U);
    EXPECT_EQ(message.links[0].url.text(), "https://example.com/");
    // Counted by cleaned address: three anchors carried tracking parameters, but they lead to two
    // distinct URLs.
    EXPECT_EQ(message.trackedLinkCount, 2);
}

}  // namespace
}  // namespace velmo
