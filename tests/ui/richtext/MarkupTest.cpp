#include <gtest/gtest.h>

#include "ui/richtext/RichTextMarkup.h"

using namespace Vesk::VeskEngine::UI;

namespace {

/// The items as "text|" for plain text and "[token:key]" for tokens.
std::string Show(const std::vector<MatchItem>& items) {
    std::string out;
    for (const auto& item : items)
        out += item.itemType == 0 ? item.value + "|" : "[" + item.value + ":" + item.key.value_or("-") + "]";
    return out;
}

}  // namespace

TEST(RichTextMarkup, SplitsTokensLeftToRightFirstKindWinning) {
    const struct {
        const char *message, *items;
    } cases[] = {
        {"plain", "plain|"},
        {"a##b###n", "a|[##:##]b|[##:##][#n:-]"},                       // "###n": one "#", then a closer
        {"#12#n#1234#n", "[#12#n:12][#123:123]4|[#n:-]"},               // four digits are no image
        {"#12x", "#12x|"},                                              // two digits alone: text
        {"#RAB=x#n#L=a#nb#n", "[#RA:RA]B=x|[#n:-][#L=a#n:a]b|[#n:-]"},  // three capitals are no data
        {"#R=#n#L=a#n", "[#R=#n#L=a#n:#n#L=a]"},                        // data up to the first closer after it
        {"#L=#n#n", "[#L=#n#n:#n]"},                                    // the data takes one character first
        {"#L=a\nb#n", "[#L:L]=a|[\n:-]b|[#n:-]"},                       // data stays on its line
        {"x#r\n#", "x|[#r:-][\n:-]#|"},
        {"#", "#|"},
    };
    for (const auto& c : cases) EXPECT_EQ(Show(SplitContent(c.message)), c.items) << c.message;
}

TEST(RichTextMarkup, RewritesBackslashAnchorsOnOneLine) {
    const struct {
        const char *message, *rewritten;
    } cases[] = {
        {"go \\<a=id7>here</a>!", "go #L=id7#nhere#n!"},
        {"\\<aid>t</a>", "#L=id#nt#n"},          // the "=" may be left out
        {"<a=id>t</a>", "<a=id>t</a>"},          // no backslash: unchanged
        {"\\<a=x</a>y</a>", "#L=x</a#ny#n"},     // the first ">" ends the data
        {"\\<a=i\nd>t</a>", "\\<a=i\nd>t</a>"},  // not across a line
        {"\\<a=1>a</a>\\<a=2>b</a>", "#L=1#na#n#L=2#nb#n"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReplaceAnchorLinks(c.message), c.rewritten) << c.message;
}

TEST(RichTextMarkup, TextElementsKeepMarksWithTheirBase) {
    // "e" + combining acute, a Chinese character, a flag (two regional indicators), a bad byte.
    const std::string text = "e\xCC\x81\xE4\xB8\xAD\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7\xFFz";
    EXPECT_EQ(TextElementBounds(text), (std::vector<std::size_t>{0, 3, 6, 14, 15, 16}));
    EXPECT_EQ(TextElementBounds(""), (std::vector<std::size_t>{0}));
}
