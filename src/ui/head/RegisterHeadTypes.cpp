/*
 * Describes the head-image classes to the type registry under fixed names, from the disk and
 * network helpers up to the two components. The registered names are string literals, independent
 * of the C++ identifiers: renaming a method here leaves its registered name as it was until the
 * string is changed too.
 */
#include "engine/canvas/Graphic.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Texture.h"
#include "ui/head/CustomHeadTexture.h"
#include "ui/head/HeadTexture.h"
#include "ui/head/LoadHeadMgr.h"
#include "ui/head/ResFileHelper.h"
#include "ui/head/ResNetFileHelper.h"

namespace Vesk::VeskEngine::UI {

void DescribeLoadHeadMgr(Tessel::TypeRegistry& types) {
    using M = LoadHeadMgr;
    using I = LoadHeadTextureItem;
    // AddFileContent goes through a lambda because its registered form takes the content as a
    // string, which is then passed on as bytes.
    types.Class<ResFileHelper>("Vesk.VeskEngine.UI.ResFileHelper")
        .Method<&ResFileHelper::GetFileContent>("GetFileContent")
        .Method<[](ResFileHelper& h, const std::string& name, const std::string& content) {
            return h.AddFileContent(name, Tessel::AsBytes(content));
        }>("AddFileContent")
        .Method<&ResFileHelper::DelFileContent>("DelFileContent")
        .Method<&ResFileHelper::Clean>("Clean")
        .Method<&ResFileHelper::UpdateFileInfo>("UpdateFileInfo")
        .Method<&ResFileHelper::Update>("Update");
    types.Class<ResNetFileHelper>("Vesk.VeskEngine.UI.ResNetFileHelper")
        .Method<&ResNetFileHelper::GetFileContent>("GetFileContent")
        .Method<&ResNetFileHelper::CancelGetFileContent>("CancelGetFileContent")
        .Method<&ResNetFileHelper::Update>("Update")
        .Method<&ResNetFileHelper::SetNetLoadedCallback>("SetNetLoadedCallback")
        .Method<&ResNetFileHelper::GetAllTaskNum>("GetAllTaskNum");
    // Neither Create nor the listener methods are registered. Through the registry an item is
    // obtained and given back with LoadHeadMgr's GetHeadTexture and ReleaseHeadTexture, which keep
    // refCount and the listener list in step.
    types.Class<I>("Vesk.VeskEngine.UI.LoadHeadTextureItem")
        .Property<&I::key>("key")
        .Method<&I::HasLoaded>("HasLoaded")
        .Method<&I::GetGo>("GetGo")
        .Field<&I::refCount>("refCount");
    // Static members are registered with Function, while those entered with Method need the object
    // that Instance returns. MaskTexLoadSuccessed is left out; InitMaskMat passes it to the
    // texture load directly.
    types.Class<M>("Vesk.VeskEngine.UI.LoadHeadMgr")
        .StaticProperty<&M::Instance>("Instance")
        .Function<&M::InitResFile>("InitResFile")
        .Function<&M::GetHeadCacheDir>("GetHeadCacheDir")
        .Function<&M::GetLocalPath>("GetLocalPath")
        .Function<&M::Update>("Update")
        .Function<&M::InitMaskMat>("InitMaskMat")
        .Function<&M::ReleaseMaskMat>("ReleaseMaskMat")
        .Function<&M::SetMaskMat>("SetMaskMat")
        .Method<&M::GetHeadTexture>("GetHeadTexture")
        .Method<&M::ReleaseHeadTexture>("ReleaseHeadTexture")
        .Method<&M::ClearCache>("ClearCache")
        .Method<&M::ClearLocalCache>("ClearLocalCache")
        .StaticField<&M::UPLOAD_IMAGE_URL_HEAD>("UPLOAD_IMAGE_URL_HEAD")
        .StaticField<&M::UPLOAD_IMAGE_URL_UNI_LEN>("UPLOAD_IMAGE_URL_UNI_LEN")
        .StaticField<&M::LOCAL_IMAGE_DIR>("LOCAL_IMAGE_DIR")
        .StaticField<&M::MAX_SAVE_FILE_COUNT>("MAX_SAVE_FILE_COUNT")
        .StaticField<&M::fileHelper>("fileHelper")
        .StaticField<&M::netHelper>("netHelper");
    // Both methods carry Publish::No, and LoadCompleteTexture is not registered at all: it is
    // reached through the callback the component hands to LoadHeadMgr.
    Tessel::DescribeComponent<CustomHeadTexture>(types, "Vesk.VeskEngine.UI.CustomHeadTexture")
        .Base<Tessel::Component>()
        .Method<&CustomHeadTexture::SetHead>("SetHead", Tessel::Publish::No)
        .Method<&CustomHeadTexture::Dispose>("Dispose", Tessel::Publish::No);
    // The two graphics are registered as fields without Publish::No, whereas the three atlas and
    // sprite names carry it. SetAtlas is the registered method that changes those names, and it
    // skips values that are not given.
    Tessel::DescribeComponent<HeadTexture>(types, "Vesk.VeskEngine.UI.HeadTexture")
        .Base<Tessel::Component>()
        .Method<&HeadTexture::Init>("Init")
        .Method<&HeadTexture::SetAtlas>("SetAtlas")
        .Method<&HeadTexture::SetHead>("SetHead")
        .Field<&HeadTexture::icon>("icon")
        .Field<&HeadTexture::customHead>("customHead")
        .Field<&HeadTexture::headAtlas>("headAtlas", Tessel::Publish::No)
        .Field<&HeadTexture::defaultAtlas>("defaultAtlas", Tessel::Publish::No)
        .Field<&HeadTexture::defaultSprite>("defaultSprite", Tessel::Publish::No);
}

}  // namespace Vesk::VeskEngine::UI
