/*
 * Turns Markdown files into per-version notes and picks the lines to show. A folder is listed,
 * sorted and read into memory, then each file's name gives the version and its text is parsed line
 * by line into new items and fixes. The selection works on those finished values and copies out
 * what it takes, so it touches no files.
 */
#include "ui/whatsnew/release_notes.hpp"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "platform/files/file_bytes.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/resources/ui_resource.hpp"
#include "ui/whatsnew/detail/trimmed_text.hpp"

namespace velmo {
namespace {

// A tab or a Unicode space separator; line breaks are not blanks here.
std::string_view trimmedNoteBlanks(std::string_view text) { return detail::trimmedOf(text, " \t", detail::kWideSpaces); }

// Every line-break character ends a line; the empty line between a CR and its LF is dropped with
// the other blank lines.
std::vector<std::string_view> noteLines(std::string_view text) {
    static constexpr std::string_view kWideBreaks[] = {"\u0085", "\u2028", "\u2029"};
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    std::size_t index = 0;
    while (index < text.size()) {
        std::size_t breakLength = 0;
        const char c = text[index];
        if (c == '\n' || c == '\r' || c == '\v' || c == '\f') breakLength = 1;
        for (const auto wide : kWideBreaks) {
            // The wide breaks take two or three bytes in UTF-8, and all of them must be skipped,
            // or the next line would start inside a character.
            if (text.substr(index).starts_with(wide)) breakLength = wide.size();
        }
        if (breakLength == 0) {
            ++index;
            continue;
        }
        // "a\r\nb" gives "a", an empty line and "b".
        lines.push_back(text.substr(start, index - start));
        index += breakLength;
        start = index;
    }
    // The text after the last break is a line as well, empty if the text ends with a break.
    lines.push_back(text.substr(start));
    return lines;
}

std::string lowercasedHeading(std::string_view text) {
    std::string lower(text);
    // The unsigned parameter matters: tolower is undefined for the negative values that bytes
    // beyond ASCII can have as plain char.
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// Emphasis marks and backticks go; the words stay.
std::string cleanedNote(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] == '`') continue;
        // Only doubled marks go, so snake_case keeps its underscore while "**New** list" becomes
        // "New list".
        if ((text[index] == '*' || text[index] == '_') && index + 1 < text.size() && text[index + 1] == text[index]) {
            ++index;
            continue;
        }
        out += text[index];
    }
    return out;
}

}  // namespace

// Only a backtick pair that closes the line gives a key; one in the middle is just cleaned out of
// the text.
ReleaseNote ReleaseNote::fromLine(std::string_view line) {
    if (line.size() >= 2 && line.back() == '`') {
        const auto opening = line.substr(0, line.size() - 1).rfind('`');
        if (opening != std::string_view::npos) {
            // In "Go `E`" the size is 6 and opening is 3, so the key is the 6 - 2 - 3 = 1
            // character after the opening backtick.
            const auto key = line.substr(opening + 1, line.size() - 2 - opening);
            const auto text = trimmedNoteBlanks(line.substr(0, opening));
            // With an empty key or no text before it the whole line is the note: "`E`" alone
            // becomes the text "E" without a key.
            if (!key.empty() && !text.empty()) return {cleanedNote(text), std::string(key)};
        }
    }
    return {cleanedNote(line), std::nullopt};
}

ReleaseNotes ReleaseNotes::parse(AppVersion version, std::string_view markdown) {
    ReleaseNotes notes{std::move(version)};
    bool inComment = false;
    bool inFixes = false;
    for (const auto raw : noteLines(markdown)) {
        const auto line = trimmedNoteBlanks(raw);
        // A comment is seen only where it starts a line, and lines are dropped whole up to and
        // including the one with the closing mark, so text after that mark is dropped too.
        if (inComment || line.starts_with("<!--")) {
            inComment = line.find("-->") == std::string_view::npos;
            continue;
        }
        if (line.starts_with("## ")) {
            // Any other second-level heading switches back to new items. Deeper headings do not
            // match "## " and leave the section as it is.
            inFixes = lowercasedHeading(trimmedNoteBlanks(line.substr(3))) == "fixes";
            continue;
        }
        // The blank after the mark is required, so a line that opens with "**bold**" is no item;
        // lines that are neither heading nor item are ignored.
        if (line.starts_with("- ") || line.starts_with("* ")) {
            const auto item = trimmedNoteBlanks(line.substr(2));
            if (item.empty()) continue;
            if (inFixes) notes.fixes.push_back(cleanedNote(item));
            else notes.added.push_back(ReleaseNote::fromLine(item));
        }
    }
    return notes;
}

namespace WhatsNew {

std::vector<ReleaseNotes> load(const std::vector<NotesFile>& files) {
    std::vector<ReleaseNotes> notes;
    for (const auto& [name, bytes] : files) {
        const std::filesystem::path path(name);
        if (path.extension() != ".md") continue;
        // The stem loses only the last extension, so "1.4.md" gives "1.4".
        const auto version = AppVersion::parse(path.stem().string());
        if (!version || !isValidUTF8(bytes)) continue;
        notes.push_back(ReleaseNotes::parse(*version, bytes));
    }
    return notes;
}

std::vector<ReleaseNotes> load(const std::optional<std::filesystem::path>& folder) {
    if (!folder) return {};
    std::error_code error;
    std::vector<std::filesystem::path> entries;
    for (std::filesystem::directory_iterator it(*folder, error), end; !error && it != end; it.increment(error)) {
        entries.push_back(it->path());
    }
    // A failure halfway through the listing also ends the loop, and the entries found so far are
    // dropped, so no partial set passes for the whole.
    if (error) return {};
    // The listing's own order is the file system's; name order makes it the same everywhere.
    std::ranges::sort(entries);
    std::vector<std::pair<std::string, std::string>> read;
    for (const auto& entry : entries) {
        if (entry.extension() != ".md") continue;
        const auto bytes = readFileBytes(entry);
        // A file that cannot be read is left out without losing the others.
        if (bytes) read.emplace_back(entry.filename().string(), std::string(bytes->begin(), bytes->end()));
    }
    // The views are made only after the last string is stored: growing the vector moves its
    // strings, which could leave earlier views dangling. The parsed notes own their text, so they
    // outlast both vectors.
    std::vector<NotesFile> files;
    for (const auto& [name, bytes] : read) files.emplace_back(name, bytes);
    return load(files);
}

std::vector<ReleaseNotes> builtIn() { return load(uiResourceFolder("Notes")); }

std::vector<ReleaseNote> lines(const std::vector<ReleaseNotes>& notes, const std::optional<AppVersion>& since,
                               const AppVersion& upTo) {
    if (!since || *since == upTo) return {};
    std::vector<const ReleaseNotes*> taken;
    for (const auto& entry : notes) {
        // From 1.2 to 1.4 this takes 1.3 and 1.4 but not 1.2, which was already seen; from 1.5
        // back to 1.4 it takes 1.4 alone.
        const bool wanted = *since < upTo ? (*since < entry.version && entry.version <= upTo) : entry.version == upTo;
        if (wanted) taken.push_back(&entry);
    }
    // Comparing the other way round puts the newest first, and the stable sort keeps two files of
    // one version in their given order.
    std::ranges::stable_sort(taken, [](const ReleaseNotes* one, const ReleaseNotes* other) {
        return other->version < one->version;
    });
    std::vector<ReleaseNote> shown;
    for (const auto* entry : taken) {
        for (const auto& note : entry->added) {
            // Checked before each addition, so the limit holds across versions and older notes
            // fill only the room that newer ones leave.
            if (shown.size() == kLineLimit) return shown;
            shown.push_back(note);
        }
    }
    return shown;
}

std::vector<ReleaseNote> lines(const std::vector<ReleaseNotes>& notes, const AppVersion& version) {
    // Versions compare with missing parts as 0, so 1.4.0 finds the notes of "1.4.md".
    const auto found = std::ranges::find_if(notes, [&](const ReleaseNotes& entry) { return entry.version == version; });
    if (found == notes.end()) return {};
    const auto count = std::min(found->added.size(), kLineLimit);
    return {found->added.begin(), found->added.begin() + static_cast<std::ptrdiff_t>(count)};
}

}  // namespace WhatsNew

}  // namespace velmo
