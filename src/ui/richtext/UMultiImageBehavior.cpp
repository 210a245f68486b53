/*
 * Puts a rich-text widget on a scene object and exposes it to scripts. Init finds the neighbouring
 * components and creates the widget, and nearly all other methods hand their call on to it. Calls
 * made before Init are dropped, not kept for later, so Init has to come first. The engine's Update
 * and OnDestroy reach the widget only through this component.
 */
#include "ui/richtext/UMultiImageBehavior.h"

#include "ui/richtext/UIImageAnimationFace.h"

#include <tuple>
#include <vector>

#include "engine/canvas/Layout.h"
#include "engine/canvas/RectTransform.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/SceneObject.h"

namespace Vesk::VeskEngine::UI {

// May be called again, which replaces the widget. Link callbacks do not move over to the new one,
// and its Bind sets the alignment back to LowerLeft, so both have to be set again.
void UMultiImageBehavior::Init() {
    _rectTrans = sceneObject()->GetComponent<Tessel::RectTransform>();
    layoutElement = sceneObject()->GetComponent<Tessel::LayoutElement>();
    if (imageText) {
        // Comes first so that the old widget no longer hears of screen resizes, which would make
        // it build its message again on the same text component.
        imageText->OnDestroy();
        // The widget given way takes its images, faces and hit areas with it: the new one
        // pools its own, and nothing of the old message stays over the text.
        for (std::vector<ImageItem>* pool : {&imageText->normalImageList, &imageText->linkEventImageList})
            for (ImageItem& item : *pool)
                if (item.image) {
                    item.image->SetActive(false);
                    Tessel::Object::Destroy(item.image.Get());
                }
    }
    // Assigned last: the loop above still reads the old widget's pools, and this drops the
    // component's share of it.
    imageText = UMultiImageText::Create(sceneObject());
}

void UMultiImageBehavior::setAlignment(Tessel::TextAnchor alignment) {
    if (imageText) imageText->setAlignment(alignment);
}
void UMultiImageBehavior::setAlpha(float alpha) {
    if (imageText) imageText->setAlpha(alpha);
}
void UMultiImageBehavior::Color(Tessel::Color color) {
    if (imageText) imageText->set_Color(color);
}
void UMultiImageBehavior::setDefindLineCount(std::int32_t count) {
    if (imageText) imageText->setDefindLineCount(count);
}
void UMultiImageBehavior::resetDefindLineCount() {
    if (imageText) imageText->resetDefindLineCount();
}
// The layout element is not updated here; call setLayoutElement afterwards when the layout has to
// follow the new text.
void UMultiImageBehavior::setMsg(const std::optional<std::string>& msg) {
    if (imageText) imageText->setMsg(msg);
}
// Measuring is not free of effects: the widget's text becomes `msg`, so call setMsg afterwards
// with the message that is to be shown.
std::pair<float, float> UMultiImageBehavior::calcSize(const std::optional<std::string>& msg) {
    return imageText ? imageText->calcSize(msg) : std::pair<float, float>{0.0f, 0.0f};
}
void UMultiImageBehavior::set_fontSize(std::int32_t size) {
    if (imageText) imageText->set_fontSize(size);
}
void UMultiImageBehavior::set_fontStyle(Tessel::FontStyle style) {
    if (imageText) imageText->set_fontStyle(style);
}

// Copies the sizes as they are now. Needs a LayoutElement that was on the object when Init ran;
// without one it does nothing.
void UMultiImageBehavior::setLayoutElement() {
    if (!layoutElement) return;
    layoutElement->preferredWidth = preferredWidth();
    layoutElement->preferredHeight = preferredHeight();
}

void UMultiImageBehavior::AddLinkCallback(UMultiImageText::VoidStringDelegate cb) {
    if (imageText) imageText->AddLinkCallback(std::move(cb));
}
// onClickLink gives a null delegate when no callback is registered, so there is nothing to remove
// then.
void UMultiImageBehavior::RemoveLinkCallback(const UMultiImageText::VoidStringDelegate& cb) {
    if (imageText && imageText->onClickLink()) imageText->RemoveLinkCallback(cb);
}
void UMultiImageBehavior::ClearLinkCallback() {
    if (imageText) imageText->ClearLinkCallback();
}

// Keeps animated faces moving: the widget passes the tick on to each face in use.
void UMultiImageBehavior::Update() {
    if (imageText) imageText->Update();
}
// The widget is shared and may outlive this component, so it is told to let go of its callbacks
// and not merely released.
void UMultiImageBehavior::OnDestroy() {
    if (imageText) imageText->OnDestroy();
}

void DescribeUMultiImageBehavior(Tessel::TypeRegistry& types) {
    using B = UMultiImageBehavior;
    // The strings are the names under which the members are registered, so renaming a C++ method
    // leaves them as they are, while changing a string changes what users of the registry must ask
    // for.
    Tessel::DescribeComponent<B>(types, "Vesk.VeskEngine.UI.UMultiImageBehavior")
        .Base<Tessel::Component>()
        .Method<&B::Init>("Init")
        .Method<&B::setAlignment>("setAlignment")
        .Method<&B::setAlpha>("setAlpha")
        .Method<&B::Color>("Color")
        .Method<&B::setDefindLineCount>("setDefindLineCount")
        .Method<&B::resetDefindLineCount>("resetDefindLineCount")
        .Method<&B::setMsg>("setMsg")
        .Method<[](B& w, const std::optional<std::string>& msg, float& width, float& height) {
            // Registered with two output parameters in place of the pair that the C++ method
            // returns.
            std::tie(width, height) = w.calcSize(msg);
        }>("calcSize")
        .Method<&B::setLayoutElement>("setLayoutElement")
        .Method<&B::AddLinkCallback>("AddLinkCallback")
        .Method<&B::RemoveLinkCallback>("RemoveLinkCallback")
        .Method<&B::ClearLinkCallback>("ClearLinkCallback")
        .Method<&B::Update>("Update")
        .Property<&B::preferredHeight>("preferredHeight")
        .Property<&B::preferredWidth>("preferredWidth")
        .Property<&B::lineCount>("lineCount")
        .Property<&B::fontSize, &B::set_fontSize>("fontSize")
        .Property<&B::fontStyle, &B::set_fontStyle>("fontStyle")
        .Property<&B::rectTrans, &B::set_rectTrans>("rectTrans");
}

// One entry point for the rich-text types, so that a caller need not know them singly.
void DescribeRichTextTypes(Tessel::TypeRegistry& types) {
    DescribeUIImageAnimationFace(types);
    DescribeUMultiImageText(types);
    DescribeUMultiImageBehavior(types);
}

}  // namespace Vesk::VeskEngine::UI
