// The information page's running text: a line break in the HTML is a space to a browser that
// does not know the text is Japanese (Chromium-based ones, Edge among them, show it as one), so
// no line of a paragraph may end and the next begin with a Japanese character.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The code point of the UTF-8 character at `at`, and its length.
char32_t DecodeAt(std::string_view text, std::size_t at, std::size_t& length)
{
    const auto byte = [&](std::size_t i) { return char32_t(std::uint8_t(text[at + i])); };
    const char32_t lead = byte(0);
    length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (at + length > text.size())
        return length = 1, U'\uFFFD';
    if (length == 1)
        return lead;
    if (length == 2)
        return (lead & 0x1F) << 6 | (byte(1) & 0x3F);
    if (length == 3)
        return (lead & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    return (lead & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
}

bool IsJapanese(char32_t c)
{
    return (c >= 0x3000 && c <= 0x30FF) // punctuation, kana
        || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) // kanji
        || (c >= 0xFF00 && c <= 0xFFEF); // full-width forms
}

// Tags a browser shows inside the text they stand in; every other tag (p, li, h2, br, …) ends
// the run of text, so a line break beside it is no space in a sentence.
bool IsInlineTag(std::string_view tag)
{
    for (const std::string_view name : {"span", "code", "strong", "em", "a", "b", "i", "small", "kbd"})
        if (tag == name)
            return true;
    return false;
}

// Each place where a line break stands between two Japanese characters of one run of text, as
// "…before⏎after…".
std::vector<std::string> BreaksBetweenJapaneseCharacters(std::string_view html)
{
    std::vector<std::string> breaks;
    bool lastWasJapanese = false, lineBroken = false;
    std::size_t lastAt = 0;
    for (std::size_t at = 0; at < html.size();) {
        if (html.substr(at, 4) == "<!--") {
            at = html.find("-->", at);
            at = at == std::string_view::npos ? html.size() : at + 3;
            continue;
        }
        if (html[at] == '<') {
            const std::size_t end = html.find('>', at);
            std::size_t nameEnd = at + 1 + (at + 1 < html.size() && html[at + 1] == '/');
            const std::size_t nameStart = nameEnd;
            while (nameEnd < html.size() && std::isalnum(static_cast<unsigned char>(html[nameEnd])))
                ++nameEnd;
            const std::string_view name = html.substr(nameStart, nameEnd - nameStart);
            at = end == std::string_view::npos ? html.size() : end + 1;
            // Style and script are no text at all.
            for (const std::string_view skipped : {"style", "script"})
                if (name == skipped && html[nameStart - 1] != '/') {
                    const std::size_t close = html.find("</" + std::string(skipped), at);
                    at = close == std::string_view::npos ? html.size() : close;
                }
            if (!IsInlineTag(name))
                lastWasJapanese = lineBroken = false;
            continue;
        }
        if (html[at] == ' ' || html[at] == '\t' || html[at] == '\r' || html[at] == '\n') {
            lineBroken = lineBroken || html[at] == '\n';
            ++at;
            continue;
        }
        std::size_t length = 0;
        const bool japanese = IsJapanese(DecodeAt(html, at, length));
        if (japanese && lastWasJapanese && lineBroken) {
            const std::size_t from = lastAt >= 24 ? lastAt - 24 : 0;
            breaks.push_back(std::string(html.substr(from, at + length - from)));
        }
        lastWasJapanese = japanese;
        lineBroken = false;
        lastAt = at;
        at += length;
    }
    return breaks;
}

TEST(InformationPageText, NoLineBreakStandsBetweenTwoJapaneseCharacters)
{
    const std::string page = ReadText(KELVANE_TEST_DATA "/../../data/information/kelvane-info.html");
    ASSERT_NE(page.find("<html lang=\"ja\">"), std::string::npos);
    for (const std::string& place : BreaksBetweenJapaneseCharacters(page))
        ADD_FAILURE() << "a line break inside Japanese text: " << place;
}

TEST(InformationPageText, TheCheckFindsABreakInsideASentenceAndNoneBetweenParagraphs)
{
    const struct {
        const char* html;
        std::size_t breaks;
    } cases[] = {
        {"<p>画面の端から\n  中央まで</p>", 1},
        {"<p>従って\n<code>正しい</code>向き</p>", 1},
        {"<p>ここで終わり。</p>\n<p>次の段落</p>", 0},
        {"<li>一つ目</li>\n<li>二つ目</li>", 0},
        {"<p>一行目<br>\n二行目</p>", 0},
        {"<p>Kelvane を\nWindows で</p>", 0},
        {"<style>/* 日本\n語 */</style><!-- 日本\n語 -->", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BreaksBetweenJapaneseCharacters(c.html).size(), c.breaks) << c.html;
}

} // namespace
