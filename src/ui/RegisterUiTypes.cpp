#include "ui/RegisterUiTypes.h"

namespace Vesk::VeskEngine::UI {

void DescribeUButton(Tessel::TypeRegistry& types);
void DescribeUGoodsButton(Tessel::TypeRegistry& types);
void DescribeUEventListener(Tessel::TypeRegistry& types);
void DescribeCanvasDepth(Tessel::TypeRegistry& types);
void DescribeLoadHeadMgr(Tessel::TypeRegistry& types);
void DescribeUGUITools(Tessel::TypeRegistry& types);
void DescribeGameLoadingView(Tessel::TypeRegistry& types);
void DescribeUIResLoadMgr(Tessel::TypeRegistry& types);
void DescribeUSpriteMgr(Tessel::TypeRegistry& types);
void DescribeRichTextTypes(Tessel::TypeRegistry& types);

void RegisterUiTypes(Tessel::TypeRegistry& types) {
    DescribeUButton(types);
    DescribeUGoodsButton(types);
    DescribeUEventListener(types);
    DescribeCanvasDepth(types);
    DescribeLoadHeadMgr(types);
    DescribeUGUITools(types);
    DescribeGameLoadingView(types);
    DescribeUIResLoadMgr(types);
    DescribeUSpriteMgr(types);
    DescribeRichTextTypes(types);
}

}  // namespace Vesk::VeskEngine::UI
