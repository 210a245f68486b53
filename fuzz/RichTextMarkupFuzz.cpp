// Chat messages from other players through the rich-text widget: analysed, wrapped, cut at a line
// limit and measured, whatever they hold. The first byte picks the line limit and the width.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/canvas/RectTransform.h"
#include "engine/canvas/RegisterCanvasTypes.h"
#include "engine/canvas/Text.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/scene/Console.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/scene/SceneObject.h"
#include "platform/BaseLogger.h"
#include "ui/richtext/UMultiImageText.h"

using namespace Vesk::VeskEngine::UI;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto widget = [] {
        Tessel::Console::Instance().SetEcho(false);
        Vesk::Plugins::Base::BaseLogger::currentLogLevels = 0;
        auto& types = Tessel::TypeRegistry::Instance();
        Tessel::RegisterSceneTypes(types);
        Tessel::RegisterRenderTypes(types);
        Tessel::RegisterCanvasTypes(types);
        UMultiImageText::InitColorValue({{"#R", "#ff0000"}, {"#L", "#0000ff"}, {"C_S_P", "<color="}, {"C_S_E", ">"}});
        UMultiImageText::InitFaceValue({{"1", "a"}, {"12", "b"}});
        auto* o = Tessel::SceneObject::Create("msg");
        o->AddComponent<Tessel::RectTransform>();
        o->AddComponent<Tessel::Text>()->set_fontSize(14);
        return UMultiImageText::Create(o);
    }();
    if (size == 0) return 0;
    const std::uint8_t pick = data[0];
    const std::string message(reinterpret_cast<const char*>(data) + 1, size - 1);
    widget->gameObject->GetComponent<Tessel::RectTransform>()->set_sizeDelta(
        {static_cast<float>(20 + (pick >> 2) * 8), 20});
    widget->setDefindLineCount(pick & 3);
    widget->setMsg(message);
    for (const LinkItem& link : widget->linkList)
        if (link.start < 0 || link.start > link.stop) std::abort();
    widget->calcSize(message);
    return 0;
}
