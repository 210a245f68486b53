// The markup's analysis and the widget's own line layout: a message becomes an ordered list of
// pieces, wrapped at the text's width on the font's measures and cut with "..." at the line limit.
#include <algorithm>
#include <cmath>
#include <ranges>

#include "base/VLogger.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/RectTransform.h"
#include "engine/foundation/Numeric.h"
#include "ui/richtext/UMultiImageText.h"
#include "ui/sprite/USpriteMgr.h"

namespace Vesk::VeskEngine::UI {

using Base::VLogger;
using Tessel::TextGenerator;

namespace {

/// An image never needs more spacers than this; a wider one would not fit any line.
constexpr std::int32_t MaxSpacers = 1000;

// Takes hashes in pairs from the left, so "##" gives "#", "###" gives "##" and "####" gives "##".
// A single hash is kept.
std::string ReplaceDoubledHashes(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        out.push_back(text[i]);
        if (text[i] == '#' && i + 1 < text.size() && text[i + 1] == '#') ++i;
    }
    return out;
}

}  // namespace

// Measures with a fresh generator, so the layout held in textGenerator is left alone. It reads
// generatorSetting, so InitVariable must have filled that in first. Markup tags are never passed
// in: callers measure visible characters only.
float UMultiImageText::Width(const std::string& text) {
    return TextGenerator().GetPreferredWidth(text, generatorSetting);
}

// Takes all measures that the analysis relies on, and must run before any piece is emitted. It
// dereferences textComponent without a check, so the widget has to be bound to a text.
// textShowWidth and ellipsisWidth are compared directly with Width results, while textPixelHeight
// and spacePixelWidth are divided by the pixels per unit and are only used together, to size
// spacers.
void UMultiImageText::InitVariable() {
    Tessel::Text& text = *textComponent;
    const float ppu = text.pixelsPerUnit();
    const Tessel::Vector2 size = text.rectTransform() ? text.rectTransform()->rect().size() : Tessel::Vector2();
    textShowWidth = size.x * ppu;
    // A rect narrower than one font size, as when there is no rect transform, could hold hardly a
    // character a line, so a fixed width is used instead.
    if (textShowWidth < static_cast<float>(text.fontSize())) textShowWidth = 160;
    // Has to come before the Width calls below, which measure with these settings.
    generatorSetting = text.GetGenerationSettings(size);
    ellipsisWidth = Width("...");
    TextGenerator measure;
    // The height of two lines less that of one gives the distance from line to line, without any
    // extra that a single line's height includes.
    textPixelHeight =
        (measure.GetPreferredHeight("|\n|", generatorSetting) - measure.GetPreferredHeight("|", generatorSetting)) /
        ppu;
    spacePixelWidth = Width("|") / ppu;
}

void UMultiImageText::AnalyzeContent(bool simple) {
    for (const MatchItem& item : matchList) {
        // showLineCounter counts the line ends so far, from wrapping and from line feeds alike.
        // Once it reaches the limit, the remaining items are dropped; a limit of 0 means no limit.
        if (userLineCount != 0 && showLineCounter >= userLineCount) break;
        // The order of these tests matters: an item holding "##" is shown as text whatever its
        // token says, so the doubled hash must be looked for before the token is acted on.
        if (item.itemType == 0)
            GeneratorShowContent(item.value, UMultContentType::Normal);
        else if (item.value.find("##") != std::string::npos)
            GeneratorShowContent(ReplaceDoubledHashes(item.value), UMultContentType::Normal);
        else if (item.token == MarkupToken::Return || item.token == MarkupToken::LineFeed)
            GeneratorShowContent("\n", UMultContentType::NewLine);
        else if (simple)
            SimpleAnalyzeSpecial(item);
        else
            AnalyzeSpecial(item);
    }
    // Simple mode emits no tags, so spans still open have nothing to close.
    if (simple) return;
    // Closes the spans the message left open, innermost first. This also runs after the line limit
    // has stopped the loop above: tags are not measured, so GeneratorShowContent takes them even
    // then.
    while (!_analyzeStack.empty()) {
        const OpenSpan span = _analyzeStack.back();
        _analyzeStack.pop_back();
        GeneratorShowContent(
            COLOR_END, span.kind == UMultContentType::LinkBegin ? UMultContentType::LinkEnd : UMultContentType::Color);
    }
}

void UMultiImageText::AnalyzeSpecial(const MatchItem& item) {
    const std::string& t = item.value;
    const std::string key = item.key.value_or("");
    switch (item.token) {
        case MarkupToken::Closer:
            return DealWithEndSymbol();
        case MarkupToken::Data: {
            if (!_analyzeStack.empty()) GeneratorShowContent(COLOR_END, UMultContentType::Color);
            // The colour key of a link is what stands before the "=": "#L=data#n" gives "#L".
            // Without such a colour in the table the whole token is shown as text and no span is
            // opened.
            const std::string p = t.substr(0, t.find('='));
            if (!colorKeyValue.contains(p)) {
                GeneratorShowContent(t, UMultContentType::Normal);
                return;
            }
            // The piece carries the link data in its key. The result always holds a value here,
            // because only text, images and faces can be dropped at the line limit.
            const auto opener = GeneratorShowContent(GetFormatColorString(p), UMultContentType::LinkBegin, key);
            GeneratorShowContent("[", UMultContentType::Normal);
            _analyzeStack.push_back({UMultContentType::LinkBegin, opener.value().serial});
            return;
        }
        case MarkupToken::Colour:
            return DealWithColorSymbol(item, false);
        case MarkupToken::Image:
            return DealWithNormalImage(item, false);
        case MarkupToken::Face:
            return DealWithAnimationFace(key, t, false);
        default:
            return;
    }
}

namespace {

/// Whether the text holds a match of "#L=.+?#n" anywhere: "#L=", at least one character, then "#n",
/// with no line feed in between.
bool HoldsLinkMatch(std::string_view t) {
    // Tries each "#L=" as a start. Only the first "#n" after it needs testing, since a later one
    // would have the same line feed in between.
    for (std::size_t at = t.find("#L="); at != std::string_view::npos; at = t.find("#L=", at + 1)) {
        // Searching from four characters on forces at least one character of data: "#L=a#n"
        // matches with the "#n" at 4, while "#L=#n" does not match.
        const std::size_t end = t.find("#n", at + 4);
        if (end != std::string_view::npos && t.substr(at + 3, end - at - 3).find('\n') == std::string_view::npos)
            return true;
    }
    return false;
}

}  // namespace

// Emits the same visible characters as the full analysis would, but no tags, so that the text can
// be measured plainly. Spans are still stacked, because a closer shows "]" for a link, nothing for
// a colour, and itself when no span is open.
void UMultiImageText::SimpleAnalyzeSpecial(const MatchItem& item) {
    const std::string& t = item.value;
    switch (item.token) {
        case MarkupToken::Closer: {
            if (_analyzeStack.empty()) {
                GeneratorShowContent("#n", UMultContentType::Normal);
                return;
            }
            const OpenSpan span = _analyzeStack.back();
            _analyzeStack.pop_back();
            if (span.kind == UMultContentType::LinkBegin) GeneratorShowContent("]", UMultContentType::Normal);
            return;
        }
        case MarkupToken::Data:
            if (HoldsLinkMatch(t)) {
                GeneratorShowContent("[", UMultContentType::Normal);
                // Serial 0 stands for "no opener piece": emitted pieces are numbered from 1, and
                // this mode never looks the opener up.
                _analyzeStack.push_back({UMultContentType::LinkBegin, 0});
                return;
            }
            return DealWithColorSymbol(item, true);
        case MarkupToken::Colour:
            return DealWithColorSymbol(item, true);
        case MarkupToken::Image:
            return DealWithNormalImage(item, true);
        case MarkupToken::Face:
            return DealWithAnimationFace(item.key.value_or(""), t, true);
        default:
            return;
    }
}

// Closes the innermost span. A closer without a span is shown as the text "#n".
void UMultiImageText::DealWithEndSymbol() {
    if (_analyzeStack.empty()) {
        GeneratorShowContent("#n", UMultContentType::Normal);
        return;
    }
    const OpenSpan span = _analyzeStack.back();
    _analyzeStack.pop_back();
    // An empty span leaves nothing behind.
    if (!subStringList.empty() && subStringList.back().serial == span.serial) {
        // The opener is still the last piece, so nothing was emitted inside the span; removing it
        // avoids an empty pair of tags.
        subStringList.pop_back();
        return;
    }
    if (span.kind == UMultContentType::LinkBegin) {
        // The bracket goes before the closing tag so that it takes the link's colour. If it is
        // dropped at the line limit, the tag is still emitted.
        GeneratorShowContent("]", UMultContentType::Normal);
        GeneratorShowContent(COLOR_END, UMultContentType::LinkEnd);
    } else {
        GeneratorShowContent(COLOR_END, UMultContentType::Color);
    }
}

void UMultiImageText::DealWithColorSymbol(const MatchItem& item, bool simple) {
    const std::string& t = item.value;
    const std::string p2 = t.substr(0, 2);
    // The whole code is preferred to its first two characters. With "#RG", a key "#RG" gives that
    // colour; otherwise a key "#R" gives its colour followed by the text "G"; with neither, "#RG"
    // is shown as it stands.
    const bool whole = colorKeyValue.contains(t);
    if (!whole && !colorKeyValue.contains(p2)) {
        GeneratorShowContent(t, UMultContentType::Normal);
        return;
    }
    if (simple) {
        _analyzeStack.push_back({UMultContentType::Color, 0});
    } else {
        const auto opener = GeneratorShowContent(GetFormatColorString(whole ? t : p2), UMultContentType::Color);
        _analyzeStack.push_back({UMultContentType::Color, opener.value().serial});
    }
    // A two-letter code whose first letter alone is a key: that colour, then the second letter.
    if (!whole && t.size() > 2) GeneratorShowContent(t.substr(2, 1), UMultContentType::Normal);
}

void UMultiImageText::DealWithNormalImage(const MatchItem& item, bool simple) {
    const std::string& t = item.value;
    const std::string key = item.key.value_or("");
    if (!imageKeyValue.contains(key)) {
        // Three digits that are no image are a face followed by the closer as text.
        if (key.size() == 3) {
            DealWithAnimationFace(key, "#" + key, simple);
            // A face dropped at the line limit has left "..." last: nothing may follow it.
            if (userLineCount != 0 && showLineCounter >= userLineCount) return;
            GeneratorShowContent("#n", UMultContentType::Normal);
        } else {
            GeneratorShowContent(t, UMultContentType::Normal);
        }
        return;
    }
    // An empty spacer means that no usable sprite was found, and the markup itself is shown in its
    // place.
    const std::string spacer = GetImageWidth(key, UMultContentType::Image);
    if (spacer.empty() || simple) {
        GeneratorShowContent(spacer.empty() ? t : spacer, UMultContentType::Normal);
        return;
    }
    // Wraps the spacer in a fully transparent colour so that its bars hold the room without being
    // seen. Simple mode has left by now, with the bars as ordinary text.
    const auto opener = GeneratorShowContent(COLOR_ALPHA, UMultContentType::Color);
    // When the spacer is dropped, its opener must go too, or a "..." that AdjustLineLimit appended
    // behind it would be transparent. It is found by serial, as it need not be the last piece any
    // more.
    if (!GeneratorShowContent(spacer, UMultContentType::Image, key)) return RemovePiece(opener.value().serial);
    GeneratorShowContent(COLOR_END, UMultContentType::Color);
}

// Works as for an image, but the sprite comes from the face atlas, and the token is the text shown
// when there is none.
void UMultiImageText::DealWithAnimationFace(const std::string& key, const std::string& token, bool simple) {
    const std::string spacer = GetImageWidth(key, UMultContentType::Animation);
    if (spacer.empty() || simple) {
        GeneratorShowContent(spacer.empty() ? token : spacer, UMultContentType::Normal);
        return;
    }
    const auto opener = GeneratorShowContent(COLOR_ALPHA, UMultContentType::Color);
    if (!GeneratorShowContent(spacer, UMultContentType::Animation, key)) return RemovePiece(opener.value().serial);
    GeneratorShowContent(COLOR_END, UMultContentType::Color);
}

std::string UMultiImageText::GetFormatColorString(const std::string& key) const {
    const auto it = colorKeyValue.find(key);
    if (key.empty() || it == colorKeyValue.end()) return {};
    // Without the two wrappers the colour stands alone (the scripts' tables always hold them).
    const auto part = [](const char* name) {
        const auto p = colorKeyValue.find(name);
        return p == colorKeyValue.end() ? std::string() : p->second;
    };
    return part("C_S_P") + it->second + part("C_S_E");
}

std::string UMultiImageText::GetImageWidth(const std::string& imageValue, UMultContentType imgType) const {
    const USpriteMgr& sprites = *USpriteMgr::Instance();
    Tessel::Sprite* sprite = nullptr;
    if (imgType == UMultContentType::Animation) {
        // A face is measured by the frame whose name ends in "0001": face "123" uses "1230001".
        sprite = sprites.GetSprite(FACEICON_ATLAS(), imageValue + "0001");
    } else if (const auto it = imageKeyValue.find(imageValue); it != imageKeyValue.end()) {
        sprite = sprites.GetSprite(COMMON_ATLAS, it->second);
    }
    // Rejecting a height of zero also keeps the division below valid.
    if (!sprite || sprite->rect().height <= 0) return {};
    // Scales the sprite to the height of a line, keeping its proportions. With a line height of
    // 18, a sprite 72 wide and 36 high becomes 36 wide, which at 3 per bar makes 12 bars.
    return GetSpaceByWidth(textPixelHeight / sprite->rect().height * sprite->rect().width);
}

std::string UMultiImageText::GetSpaceByWidth(float spriteWidth) const {
    // Written as a negation so that a NaN width is turned away as well as zero and negative ones.
    if (!(spacePixelWidth > 0)) return {};
    // Rounds up so that the spacer is no narrower than the sprite: a width of 37 at 3 per bar
    // gives 13 bars.
    const auto n = Tessel::SaturateCast<std::int32_t>(std::ceil(spriteWidth / spacePixelWidth));
    if (n <= 0) return {};
    return std::string(static_cast<std::size_t>(std::min(n, MaxSpacers)), '|');
}

std::optional<SubContentItem> UMultiImageText::GeneratorShowContent(const std::string& appendStr,
                                                                    UMultContentType contentType,
                                                                    const std::string& keyValue) {
    // The serial is used up even if the piece is then dropped or empty. Serials identify pieces
    // and do not give their order in the list.
    SubContentItem piece{contentType, keyValue, appendStr, ++_serial};
    switch (contentType) {
        case UMultContentType::Normal: {
            auto parts = SplitAppendStr(appendStr, currentLine);
            if (!parts) return std::nullopt;
            // One part stays on the current line. With two, the first ends in a line feed and the
            // second is the start of the new line, which becomes currentLine; the piece keeps both
            // as one string.
            if (parts->size() == 1) {
                currentLine += (*parts)[0];
                piece.value = std::move((*parts)[0]);
            } else {
                currentLine = (*parts)[1];
                piece.value = (*parts)[0] + (*parts)[1];
            }
            break;
        }
        case UMultContentType::NewLine:
            ++showLineCounter;
            currentLine.clear();
            piece.value = "\n";
            break;
        case UMultContentType::Image:
        case UMultContentType::Animation: {
            auto parts = AppendImageStr(appendStr, currentLine);
            if (!parts) return std::nullopt;
            if (parts->size() == 1) {
                currentLine += (*parts)[0];
            } else {
                currentLine = (*parts)[1];
                // The line feed is a piece of its own, placed between the transparent opener and
                // the spacer, so that the image piece holds nothing but spacer characters.
                subStringList.push_back({UMultContentType::NewLine, {}, "\n", ++_serial});
                piece.value = (*parts)[1];
            }
            break;
        }
        // Colour and link tags take no width, so they neither touch currentLine nor count towards
        // a line.
        default:
            break;
    }
    // An empty piece is left out of the list but still returned, so callers get a serial in any
    // case.
    if (!piece.value.empty()) subStringList.push_back(piece);
    return piece;
}

// Wraps a text that follows extStr on the current line. Returns one part if it needs no line feed,
// two if it does, and none if not even one element fits beside "..." on the last line allowed.
std::optional<std::vector<std::string>> UMultiImageText::SplitAppendStr(const std::string& str,
                                                                        const std::string& extStr) {
    using Parts = std::optional<std::vector<std::string>>;
    const float limit = textShowWidth;
    // Most pieces fit whole; a short one is measured at once.
    if (str.size() <= 64 && Width(extStr + str) < limit) return Parts({str});

    // Each line taken is a level of the nested form: the text that fills it, and the rest laid
    // out on a fresh line. The levels are walked in a loop, so that no text can run the stack
    // deep, and widths are found by doubling and halving the number of elements measured (a
    // longer text is never narrower), so that a long text costs a few measures a line.
    const std::vector<std::size_t> bounds = TextElementBounds(str);
    // The boundaries include the end of the text, so there is one more of them than there are
    // elements, and cuts never fall inside an element.
    const std::size_t count = bounds.size() - 1;
    std::size_t begin = 0;
    std::string ext = extStr;
    const auto sub = [&](std::size_t k) { return str.substr(bounds[begin], bounds[begin + k] - bounds[begin]); };
    const auto width = [&](std::size_t k) { return Width(ext + sub(k)); };
    std::vector<std::string> filled;  // the text of each line taken, in order
    Parts inner;
    while (true) {
        const std::size_t remaining = count - begin;
        // Reached when the text is empty or ended exactly at the previous line's end.
        if (remaining == 0) {
            inner = Parts({std::string()});
            break;
        }
        // n: the number of elements of the longest prefix not wider than the line.
        std::size_t good = 0, bad = 0;
        float wholeWidth = -1;
        // With ten elements of which five fit, this measures 1, 2, 4 and 8 and stops with good 4
        // and bad 8; the halving then tries 6 and 5 and settles on 5.
        for (std::size_t k = 1;; k = std::min(k * 2, remaining)) {
            const float w = width(k);
            if (w > limit) {
                bad = k;
                break;
            }
            good = k;
            if (k == remaining) {
                wholeWidth = w;
                break;
            }
        }
        if (bad != 0)
            while (bad - good > 1) {
                const std::size_t mid = good + (bad - good) / 2;
                (width(mid) > limit ? bad : good) = mid;
            }
        const std::size_t n = good;
        // A remainder exactly as wide as the line does not end here: it counts as a filled line,
        // and the next round finds nothing left.
        if (n == remaining && wholeWidth < limit) {
            inner = Parts({sub(n)});
            break;
        }
        // Not even one element fits on an empty line. Going on would never advance begin, so the
        // loop ends with that one element. With text already on the line, n may be 0: the next
        // round then retries on a fresh line.
        if (n == 0 && ext.empty()) {
            VLogger::Error("something was wrong!");
            inner = Parts({sub(1)});
            break;
        }
        ++showLineCounter;
        if (userLineCount != 0 && showLineCounter == userLineCount) {
            // The longest prefix, down to one element, that still leaves room for "...".
            std::size_t fits = 0, over = n + 1;
            // Room is kept for the dots. With a limit of 100, dots 15 wide and elements 10 wide on
            // an empty line, ten elements fill the line but eight are kept, as 80 + 15 fits and 90
            // + 15 does not.
            while (over - fits > 1) {
                const std::size_t mid = fits + (over - fits) / 2;
                (width(mid) + ellipsisWidth <= limit ? fits : over) = mid;
            }
            if (fits > 0)
                inner = Parts({sub(fits) + "..."});
            else
                AdjustLineLimit();
            break;
        }
        filled.push_back(sub(n));
        begin += n;
        ext.clear();
    }
    if (!inner) return std::nullopt;
    if (filled.empty()) return inner;

    // Fold the lines round the innermost result, outermost last; the first part is gathered back
    // to front and joined once.
    std::vector<std::string> firstReversed{(*inner)[0]};
    std::optional<std::string> second;
    if (inner->size() == 2) second = (*inner)[1];
    // Lines "ab" and "cd" with a rest of "e" become "ab\ncd\n" and "e". A line "ab" with an empty
    // rest becomes "ab" alone.
    for (const auto& piece : std::views::reverse(filled)) {
        if (second) {
            firstReversed.push_back("\n");
            firstReversed.push_back(piece);
        } else if (firstReversed.size() == 1 && firstReversed[0].empty()) {
            firstReversed[0] = piece;  // the text filled the line exactly: no line feed
        } else {
            std::string joined;
            for (const auto& part : std::views::reverse(firstReversed)) joined += part;
            second = std::move(joined);
            firstReversed = {"\n", piece};
        }
    }
    std::string first;
    for (const auto& part : std::views::reverse(firstReversed)) first += part;
    if (second) return Parts({std::move(first), std::move(*second)});
    return Parts({std::move(first)});
}

std::optional<std::vector<std::string>> UMultiImageText::AppendImageStr(const std::string& str,
                                                                        const std::string& extStr) {
    // Text wraps when it reaches the width, an image only when it goes beyond it.
    if (Width(extStr + str) <= textShowWidth) return std::vector<std::string>{str};
    // The image does not fit, so the current line ends here. If that was the last line allowed,
    // the dots go into the earlier pieces and the image is dropped.
    ++showLineCounter;
    if (userLineCount != 0 && showLineCounter == userLineCount) {
        AdjustLineLimit();
        return std::nullopt;
    }
    return std::vector<std::string>{"\n", str};
}

// Puts "..." at the end of what is already shown, for when the new piece has no room. The last
// visible piece makes way: an image is replaced, a text loses its tail. With no visible piece the
// list stays as it is.
void UMultiImageText::AdjustLineLimit() {
    auto it = std::find_if(subStringList.rbegin(), subStringList.rend(), [](const SubContentItem& p) {
        return p.itemType == UMultContentType::Image || p.itemType == UMultContentType::Animation ||
               p.itemType == UMultContentType::Normal;
    });
    if (it == subStringList.rend()) return;
    // base() of a reverse iterator points one past the element it stands for, hence the minus one.
    const auto at = static_cast<std::size_t>(std::distance(subStringList.begin(), it.base()) - 1);
    if (it->itemType != UMultContentType::Normal) {
        // The image goes with its own transparent opener and closer; a line feed between them stays.
        std::size_t last = at;
        if (at + 1 < subStringList.size() && subStringList[at + 1].itemType == UMultContentType::Color &&
            subStringList[at + 1].value == COLOR_END)
            last = at + 1;
        // The later pieces are erased first, so the indexes below at stay valid for the search for
        // the opener.
        subStringList.erase(subStringList.begin() + static_cast<std::ptrdiff_t>(at),
                            subStringList.begin() + static_cast<std::ptrdiff_t>(last + 1));
        for (std::size_t k = at; k-- > 0;)
            if (subStringList[k].itemType == UMultContentType::Color && subStringList[k].value == COLOR_ALPHA) {
                subStringList.erase(subStringList.begin() + static_cast<std::ptrdiff_t>(k));
                break;
            }
        subStringList.push_back({UMultContentType::Normal, {}, "...", ++_serial});
        return;
    }
    std::string& text = subStringList[at].value;
    if (text.empty()) return;
    // The shortest tail as wide as "...", found by halving: a longer tail is never narrower.
    const std::vector<std::size_t> bounds = TextElementBounds(text);
    if (Width(text) < ellipsisWidth) return;
    // The tail from wide is always at least as wide as the dots, the one from narrow is not. With
    // six elements 6 wide and dots 15 wide, the tail of three (18) is enough and that of two (12)
    // is not, so "abcdef" becomes "abc...".
    std::size_t wide = 0, narrow = bounds.size() - 1;  // tails starting at these elements
    while (narrow - wide > 1) {
        const std::size_t mid = wide + (narrow - wide) / 2;
        (Width(text.substr(bounds[mid])) >= ellipsisWidth ? wide : narrow) = mid;
    }
    text = text.substr(0, bounds[wide]) + "...";
}

// Does nothing if the piece is no longer in the list.
void UMultiImageText::RemovePiece(std::uint32_t serial) {
    const auto it = std::find_if(subStringList.begin(), subStringList.end(),
                                 [serial](const SubContentItem& p) { return p.serial == serial; });
    if (it != subStringList.end()) subStringList.erase(it);
}

}  // namespace Vesk::VeskEngine::UI
