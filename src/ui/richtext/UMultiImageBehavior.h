#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/scene/Component.h"
#include "ui/richtext/UMultiImageText.h"

namespace Tessel {
class LayoutElement;
class RectTransform;
}  // namespace Tessel

namespace Vesk::VeskEngine::UI {

/// Owns a rich-text widget on its own object, forwards to it and ticks its faces every frame.
/// Scripts add it and call Init; until then the sizes and the line count are 0.
class UMultiImageBehavior : public Tessel::Component {
public:
    void Init();
    void setAlignment(Tessel::TextAnchor alignment);
    void setAlpha(float alpha);
    void Color(Tessel::Color color);
    void setDefindLineCount(std::int32_t count);
    void resetDefindLineCount();
    void setMsg(const std::optional<std::string>& msg);
    std::pair<float, float> calcSize(const std::optional<std::string>& msg);
    /// The layout element's preferred size becomes the text's.
    void setLayoutElement();
    void AddLinkCallback(UMultiImageText::VoidStringDelegate cb);
    void RemoveLinkCallback(const UMultiImageText::VoidStringDelegate& cb);
    void ClearLinkCallback();

    float preferredHeight() const { return imageText ? imageText->preferredHeight() : 0.0f; }
    float preferredWidth() const { return imageText ? imageText->preferredWidth() : 0.0f; }
    std::int32_t lineCount() const { return imageText ? imageText->lineCount() : 0; }
    std::int32_t fontSize() const { return imageText ? imageText->fontSize() : 0; }
    void set_fontSize(std::int32_t size);
    Tessel::FontStyle fontStyle() const { return imageText ? imageText->fontStyle() : Tessel::FontStyle::Normal; }
    void set_fontStyle(Tessel::FontStyle style);
    Tessel::RectTransform* rectTrans() const { return _rectTrans.Get(); }
    void set_rectTrans(Tessel::RectTransform* rt) { _rectTrans = rt; }

    void Update() override;
    void OnDestroy() override;

    std::shared_ptr<UMultiImageText> imageText;

private:
    Tessel::Ref<Tessel::LayoutElement> layoutElement;
    Tessel::Ref<Tessel::RectTransform> _rectTrans;
};

void DescribeUMultiImageBehavior(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::UI
