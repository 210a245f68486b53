#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/canvas/Text.h"
#include "engine/foundation/Delegate.h"
#include "engine/reflect/Object.h"
#include "ui/richtext/RichTextMarkup.h"

namespace Tessel {
class Image;
class LuaTable;
class RectTransform;
class SceneObject;
class Sprite;
class TypeRegistry;
}  // namespace Tessel

namespace Vesk::VeskEngine::UI {

class UIImageAnimationFace;

/// The kinds of the pieces a message becomes.
enum class UMultContentType : std::int32_t {
    Normal = 0,
    NewLine = 1,
    Color = 2,
    Image = 3,
    Animation = 4,
    LinkBegin = 5,
    LinkEnd = 6,
};

/// One piece of a message: what it is, its image id, face id or link data, and what it adds to
/// the shown text.
struct SubContentItem {
    UMultContentType itemType = UMultContentType::Normal;
    std::string key, value;
    std::uint32_t serial = 0;  // tells one piece from an equal one: an open span is its opener
};

/// An image or face over its spacer, or a link's hit area. For an image `start` is the index of
/// its first spacer character and `lenght` the number of them; for a hit area they are its first
/// and last covered characters. Indexes count the code points of the shown text.
struct ImageItem {
    std::int32_t start = 0, lenght = 0;
    float height = 0;
    bool active = false;
    std::shared_ptr<UIImageAnimationFace> ani;
    Tessel::Ref<Tessel::SceneObject> image;
};

/// A link of the shown text: its characters [start, stop), from its "[" through its "]".
struct LinkItem {
    std::int32_t start = 0, stop = 0;
    std::string linkString;
    std::vector<Tessel::Ref<Tessel::SceneObject>> imageList;
};

/// Shows a chat message written in the "#" markup on the text of a scene object: colour spans
/// ("#" key ... "#n"), inline images from the common atlas ("#12#n"), animated faces ("#123"),
/// links ("#L=data#n" text "#n", or "\<a=data>text</a>") and line breaks ("#r"), wrapped to the
/// text's width on the font's own measures and cut with "..." at a line limit. Images and faces
/// lie over transparent spacer characters; each link is covered by invisible hit areas that
/// report clicks. Their objects are children of the text's object, reused by later messages and
/// never destroyed by the widget. Messages come from other players: any text is shown, none can
/// crash or stall it. Main thread only.
class UMultiImageText : public std::enable_shared_from_this<UMultiImageText> {
public:
    using VoidStringDelegate = Tessel::Delegate<void(std::string, Tessel::SceneObject*)>;

    /// Binds to the object's text, which it sets up for the widget; without a text the widget
    /// logs once and ignores messages.
    static std::shared_ptr<UMultiImageText> Create(Tessel::SceneObject* go);

    void setMsg(const std::optional<std::string>& msg);
    /// Lays the message out as plain text (spacers visible) and gives its preferred size.
    std::pair<float, float> calcSize(const std::optional<std::string>& msg);
    void setDefindLineCount(std::int32_t count) { userLineCount = count; }
    void resetDefindLineCount() { userLineCount = 0; }
    void setAlignment(Tessel::TextAnchor alignment);
    void setAlpha(float alpha);
    Tessel::Color Color() const;
    void set_Color(Tessel::Color color);
    std::int32_t fontSize() const;
    void set_fontSize(std::int32_t size);
    Tessel::FontStyle fontStyle() const;
    void set_fontStyle(Tessel::FontStyle style);
    float preferredWidth() const;
    float preferredHeight() const;
    std::int32_t lineCount() const { return textGenerator.lineCount(); }
    /// Every click callback as one, or none.
    VoidStringDelegate onClickLink() const;
    void set_onClickLink(VoidStringDelegate cb);
    void AddLinkCallback(VoidStringDelegate cb);
    void RemoveLinkCallback(const VoidStringDelegate& cb);
    void ClearLinkCallback() { _onClickLink.clear(); }
    /// Ticks the faces; once a frame.
    void Update();
    /// Drops the click callbacks and stops following the screen's size.
    void OnDestroy();

    /// The image ids' sprite names in the common atlas, and the colour keys' colours (with
    /// "C_S_P" and "C_S_E" put before and after a colour); each call replaces the table.
    static void InitFaceValue(const Tessel::LuaTable& table);
    static void InitColorValue(const Tessel::LuaTable& table);
    static void InitFaceValue(std::map<std::string, std::string> table) { imageKeyValue = std::move(table); }
    static void InitColorValue(std::map<std::string, std::string> table) { colorKeyValue = std::move(table); }

    static inline std::map<std::string, std::string> imageKeyValue, colorKeyValue;
    static inline const std::string COMMON_ATLAS = "Global_Common";
    static inline const std::string COLOR_ALPHA = "<color='#ffffff00'>";
    static inline const std::string COLOR_END = "</color>";
    static const std::string& FACEICON_ATLAS();

    Tessel::Ref<Tessel::SceneObject> gameObject;
    Tessel::Ref<Tessel::Text> textComponent;
    std::int32_t userLineCount = 0;
    std::string content, realShowContent, currentLine;
    float textShowWidth = 0;
    std::vector<ImageItem> normalImageList;
    std::vector<LinkItem> linkList;
    std::vector<ImageItem> linkEventImageList;
    LinkItem currentLink;
    std::vector<MatchItem> matchList;
    std::vector<SubContentItem> subStringList;
    Tessel::TextGenerator textGenerator;
    Tessel::TextGenerationSettings generatorSetting;
    float spacePixelWidth = 3, textPixelHeight = 18;
    std::int32_t showLineCounter = 0;
    float ellipsisWidth = 15;

    void OnClickLinkImg(Tessel::SceneObject* go);
    void UpdateCanvasScale();

private:
    UMultiImageText() = default;
    void Bind(Tessel::SceneObject* go);
    void clearData();
    void Resize();

    // Analysis and line layout.
    struct OpenSpan {
        UMultContentType kind;
        std::uint32_t serial;
    };
    void InitVariable();
    void AnalyzeContent(bool simple);
    void AnalyzeSpecial(const MatchItem& item);
    void SimpleAnalyzeSpecial(const MatchItem& item);
    void DealWithEndSymbol();
    void DealWithColorSymbol(const MatchItem& item, bool simple);
    void DealWithNormalImage(const MatchItem& item, bool simple);
    void DealWithAnimationFace(const std::string& key, const std::string& token, bool simple);
    std::string GetFormatColorString(const std::string& key) const;
    std::string GetImageWidth(const std::string& imageValue, UMultContentType imgType) const;
    std::string GetSpaceByWidth(float spriteWidth) const;
    /// Emits a piece; none when it was dropped at the line limit.
    std::optional<SubContentItem> GeneratorShowContent(const std::string& appendStr, UMultContentType contentType,
                                                       const std::string& keyValue = {});
    std::optional<std::vector<std::string>> SplitAppendStr(const std::string& str, const std::string& extStr);
    std::optional<std::vector<std::string>> AppendImageStr(const std::string& str, const std::string& extStr);
    void AdjustLineLimit();
    void RemovePiece(std::uint32_t serial);
    float Width(const std::string& text);

    // Joining and the objects over the text.
    void JoinShowContent();
    void CreateNormalImage(const std::string& id, std::int32_t index, std::int32_t length, bool face);
    ImageItem TakePooled(std::vector<ImageItem>& pool, bool listenForClicks);
    void ResetImagePosition();
    void CreateLinkEventImage();
    std::optional<ImageItem> CreateLinkImage(std::int32_t s, std::int32_t t, std::int32_t lines,
                                             const std::string& name);

    std::vector<OpenSpan> _analyzeStack;
    std::uint32_t _serial = 0;
    std::u32string _shown;  // realShowContent by code point, as the layout counts characters
    std::vector<VoidStringDelegate> _onClickLink;
    Tessel::Delegate<void()> _onResize;
};

void DescribeUMultiImageText(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::UI
