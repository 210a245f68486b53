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
void DescribeUHorizontalPageScroll(Tessel::TypeRegistry& types);
void DescribeUSmoothScrollView(Tessel::TypeRegistry& types);
void DescribeUPhotoShow(Tessel::TypeRegistry& types);
void DescribeUIModel(Tessel::TypeRegistry& types);
void DescribeUSpinModel(Tessel::TypeRegistry& types);
void DescribeUIEraserTexture(Tessel::TypeRegistry& types);
void DescribeGridImage(Tessel::TypeRegistry& types);
void DescribeSmallAnimations(Tessel::TypeRegistry& types);
void DescribeTextUtilities(Tessel::TypeRegistry& types);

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
    DescribeUHorizontalPageScroll(types);
    DescribeUSmoothScrollView(types);
    DescribeUPhotoShow(types);
    DescribeUIModel(types);
    DescribeUSpinModel(types);
    DescribeUIEraserTexture(types);
    DescribeGridImage(types);
    DescribeSmallAnimations(types);
    DescribeTextUtilities(types);
}

}  // namespace Vesk::VeskEngine::UI
