/*
 * Enters the render module's enums, classes and components in the type registry under names such
 * as "Tessel.Camera", then sets up what drawing and asset loading need. RegisterRenderTypes is the
 * way in: it runs the Describe helpers, which chain calls on the registry's builders, and goes on
 * to the built-in shaders, the asset kinds and the frame hook. The entries take member pointers or
 * captureless lambdas as template arguments, so renaming a C++ member stops the build here, while
 * the quoted names are plain strings that the compiler cannot check against them.
 */
#include "engine/render/RegisterRenderTypes.h"

#include "engine/reflect/ClassBuilder.h"
#include "engine/render/Camera.h"
#include "engine/render/DownloadHandlerTexture.h"
#include "engine/render/Graphics.h"
#include "engine/render/LightmapSettings.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshAsset.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneObject.h"

namespace Tessel {

namespace {

void DescribeTextures(TypeRegistry& types) {
    // Name and enumerator are paired by hand, here and in the enums below. An enumerator added to
    // the C++ enum stays unknown to the registry until it gets a Value line of its own.
    types.Enum<TextureFormat>("Tessel.TextureFormat")
        .Value("Alpha8", TextureFormat::Alpha8)
        .Value("RGB24", TextureFormat::RGB24)
        .Value("RGBA32", TextureFormat::RGBA32)
        .Value("RGB565", TextureFormat::RGB565)
        .Value("RGBA4444", TextureFormat::RGBA4444)
        .Value("RGBAHalf", TextureFormat::RGBAHalf);
    types.Enum<RenderTextureFormat>("Tessel.RenderTextureFormat")
        .Value("ARGB32", RenderTextureFormat::ARGB32)
        .Value("Default", RenderTextureFormat::Default)
        .Value("DefaultHDR", RenderTextureFormat::DefaultHDR)
        .Value("RGB565", RenderTextureFormat::RGB565)
        .Value("ARGB4444", RenderTextureFormat::ARGB4444)
        .Value("ARGBHalf", RenderTextureFormat::ARGBHalf)
        .Value("Depth", RenderTextureFormat::Depth);
    types.Enum<DepthTextureMode>("Tessel.DepthTextureMode")
        .Value("None", DepthTextureMode::None)
        .Value("Depth", DepthTextureMode::Depth);
    types.Enum<LightmapsMode>("Tessel.LightmapsMode")
        .Value("NonDirectional", LightmapsMode::NonDirectional)
        .Value("CombinedDirectional", LightmapsMode::CombinedDirectional);
    types.Enum<FilterMode>("Tessel.FilterMode")
        .Value("Point", FilterMode::Point)
        .Value("Bilinear", FilterMode::Bilinear)
        .Value("Trilinear", FilterMode::Trilinear);
    // ReadSampler in RenderAssets.cpp lists these same three names in a table and casts the index
    // it finds to TextureWrapMode, so a change to the enum's numbering has to be carried over to
    // that table as well.
    types.Enum<TextureWrapMode>("Tessel.TextureWrapMode")
        .Value("Repeat", TextureWrapMode::Repeat)
        .Value("Clamp", TextureWrapMode::Clamp)
        .Value("Mirror", TextureWrapMode::Mirror);
    // A Property with one accessor can only be read, as with width, height and texelSize; one with
    // a second accessor can be set too. Texture has no Factory, so this description gives no way
    // to make a bare one; the two classes below bring their own. Filter and wrap are described as
    // one value each, although ReadSampler sets them per axis and per direction.
    types.Class<Texture>("Tessel.Texture")
        .Base<Object>()
        .Property<&Texture::width>("width")
        .Property<&Texture::height>("height")
        .Property<&Texture::filterMode, &Texture::set_filterMode>("filterMode")
        .Property<&Texture::wrapMode, &Texture::set_wrapMode>("wrapMode")
        .Property<&Texture::texelSize>("texelSize");
    // The factories go through Object::New because a texture is an engine Object, unlike the plain
    // value Ray further down, which uses Constructor. They take two or four arguments; there is no
    // entry for three. The lambdas around LoadImage and EncodeToJPG fix which argument lists are
    // offered, so EncodeToJPG can be called with or without a quality.
    types.Class<Texture2D>("Tessel.Texture2D")
        .Base<Texture>()
        .Factory<[](std::int32_t w, std::int32_t h) { return Object::New<Texture2D>(w, h); }>()
        .Factory<[](std::int32_t w, std::int32_t h, TextureFormat f, bool mips) {
            return Object::New<Texture2D>(w, h, f, mips);
        }>()
        .Property<&Texture2D::format>("format")
        .Method<&Texture2D::GetPixel>("GetPixel")
        .Method<&Texture2D::SetPixel>("SetPixel")
        .Method<&Texture2D::GetPixels>("GetPixels")
        .Method<&Texture2D::SetPixels>("SetPixels")
        .Method<&Texture2D::Apply>("Apply")
        .Method<&Texture2D::Resize>("Resize")
        .Method<[](Texture2D& t, const Bytes& b) { return t.LoadImage(b); }>("LoadImage")
        .Method<&Texture2D::EncodeToPNG>("EncodeToPNG")
        .Method<[](Texture2D& t) { return t.EncodeToJPG(); }>("EncodeToJPG")
        .Method<[](Texture2D& t, int q) { return t.EncodeToJPG(q); }>("EncodeToJPG")
        .Method<&Texture2D::ReadPixels>("ReadPixels")
        .StaticProperty<&Texture2D::whiteTexture>("whiteTexture");
    // GetTemporary is entered three times, because a function pointer carries no default
    // arguments: &RenderTexture::GetTemporary demands the full list, and the two lambdas supply
    // the calls with two and three arguments. The bare pointer also relies on GetTemporary having
    // a single C++ signature; a second overload would make its address ambiguous here.
    types.Class<RenderTexture>("Tessel.RenderTexture")
        .Base<Texture>()
        .Factory<[](std::int32_t w, std::int32_t h, std::int32_t d) { return Object::New<RenderTexture>(w, h, d); }>()
        .Factory<[](std::int32_t w, std::int32_t h, std::int32_t d, RenderTextureFormat f) {
            return Object::New<RenderTexture>(w, h, d, f);
        }>()
        .Property<&RenderTexture::depth>("depth")
        .Property<&RenderTexture::format>("format")
        .Method<&RenderTexture::DiscardContents>("DiscardContents")
        .Function<&RenderTexture::SupportsFormat>("SupportsFormat")
        .Method<&RenderTexture::Create>("Create")
        .Method<&RenderTexture::IsCreated>("IsCreated")
        .Method<&RenderTexture::Release>("Release")
        .Function<[](std::int32_t w, std::int32_t h) { return RenderTexture::GetTemporary(w, h); }>("GetTemporary")
        .Function<[](std::int32_t w, std::int32_t h, std::int32_t d) { return RenderTexture::GetTemporary(w, h, d); }>(
            "GetTemporary")
        .Function<&RenderTexture::GetTemporary>("GetTemporary")
        .Function<&RenderTexture::ReleaseTemporary>("ReleaseTemporary")
        .StaticProperty<&RenderTexture::active, &RenderTexture::set_active>("active");
    // Only static members are entered, so there is neither a base nor a factory. Blit follows the
    // pattern of GetTemporary: two lambdas for the short calls and the pointer for the full
    // argument list.
    types.Class<Graphics>("Tessel.Graphics")
        .Function<[](Texture* s, RenderTexture* d) { Graphics::Blit(s, d); }>("Blit")
        .Function<[](Texture* s, RenderTexture* d, Material* m) { Graphics::Blit(s, d, m); }>("Blit")
        .Function<&Graphics::Blit>("Blit")
        .StaticProperty<&Graphics::supportsImageEffects>("supportsImageEffects");
}

void DescribeShading(TypeRegistry& types) {
    // Shaders have no factory; they are reached by name through Find or made by Add. This Add
    // takes name and source only and leaves the render queue at its default, whereas the asset
    // loader passes the queue it read from the source. The keyword entries are Functions, so they
    // act without a shader instance, while the entries of the same names on Material are Methods
    // and act on one material.
    types.Class<Shader>("Tessel.Shader")
        .Base<Object>()
        .Function<&Shader::Find>("Find")
        .Function<[](const std::string& n, const std::string& s) { return Shader::Add(n, s); }>("Add")
        .Function<&Shader::WarmupAllShaders>("WarmupAllShaders")
        .Property<&Shader::isSupported>("isSupported")
        .Property<&Shader::renderQueue>("renderQueue")
        .Property<&Shader::passCount>("passCount")
        .Function<&Shader::EnableKeyword>("EnableKeyword")
        .Function<&Shader::DisableKeyword>("DisableKeyword")
        .Function<&Shader::IsKeywordEnabled>("IsKeywordEnabled")
        .Function<&Shader::SetGlobalFloat>("SetGlobalFloat")
        .Function<&Shader::SetGlobalVector>("SetGlobalVector")
        .Function<&Shader::SetGlobalColor>("SetGlobalColor")
        .Function<&Shader::SetGlobalMatrix>("SetGlobalMatrix")
        .Function<&Shader::SetGlobalTexture>("SetGlobalTexture");
    // Both factories take one argument and are told apart by its type: a Shader to start from, or
    // another Material. The cast to const Material* settles the argument type that New passes on
    // to the constructor. The list in shaderKeywords can only be read; it is changed through
    // EnableKeyword and DisableKeyword.
    types.Class<Material>("Tessel.Material")
        .Base<Object>()
        .Factory<[](Shader* s) { return Object::New<Material>(s); }>()
        .Factory<[](Material* m) { return Object::New<Material>(static_cast<const Material*>(m)); }>()
        .Property<&Material::shader, &Material::set_shader>("shader")
        .Property<&Material::color, &Material::set_color>("color")
        .Property<&Material::mainTexture, &Material::set_mainTexture>("mainTexture")
        .Property<&Material::renderQueue, &Material::set_renderQueue>("renderQueue")
        .Property<&Material::passCount>("passCount")
        .Property<&Material::shaderKeywords>("shaderKeywords")
        .Method<&Material::SetFloat>("SetFloat")
        .Method<&Material::SetInt>("SetInt")
        .Method<&Material::SetVector>("SetVector")
        .Method<&Material::SetColor>("SetColor")
        .Method<&Material::SetMatrix>("SetMatrix")
        .Method<&Material::SetTexture>("SetTexture")
        .Method<&Material::GetFloat>("GetFloat")
        .Method<&Material::GetVector>("GetVector")
        .Method<&Material::GetColor>("GetColor")
        .Method<&Material::GetTexture>("GetTexture")
        .Method<&Material::HasProperty>("HasProperty")
        .Method<&Material::EnableKeyword>("EnableKeyword")
        .Method<&Material::DisableKeyword>("DisableKeyword")
        .Method<&Material::IsKeywordEnabled>("IsKeywordEnabled")
        .Method<&Material::CopyPropertiesFromMaterial>("CopyPropertiesFromMaterial");
}

void DescribeMeshes(TypeRegistry& types) {
    // The arrays are Fields, so a write through the registry lands in the member without running
    // any code of Mesh. Nothing is recomputed at that moment, which is why RecalculateBounds is
    // offered beside the read-only bounds.
    types.Class<Mesh>("Tessel.Mesh")
        .Base<Object>()
        .Factory<[] { return Object::New<Mesh>(); }>()
        .Field<&Mesh::vertices>("vertices")
        .Field<&Mesh::uv>("uv")
        .Field<&Mesh::colors>("colors")
        .Field<&Mesh::normals>("normals")
        .Field<&Mesh::triangles>("triangles")
        .Field<&Mesh::boneWeights>("boneWeights")
        .Field<&Mesh::boneIndices>("boneIndices")
        .Field<&Mesh::bindposes>("bindposes")
        .Property<&Mesh::vertexCount>("vertexCount")
        .Property<&Mesh::bounds>("bounds")
        .Method<&Mesh::RecalculateBounds>("RecalculateBounds")
        .Method<&Mesh::Clear>("Clear");
}

void DescribeCameras(TypeRegistry& types) {
    types.Enum<CameraClearFlags>("Tessel.CameraClearFlags")
        .Value("Skybox", CameraClearFlags::Skybox)
        .Value("SolidColor", CameraClearFlags::SolidColor)
        .Value("Depth", CameraClearFlags::Depth)
        .Value("Nothing", CameraClearFlags::Nothing);
    // Ray is a value rather than an Object: it is constructed in place, either empty or from two
    // vectors in the order origin, direction.
    types.Class<Ray>("Tessel.Ray")
        .Constructor<>()
        .Constructor<Vector3, Vector3>()
        .Field<&Ray::origin>("origin")
        .Field<&Ray::direction>("direction")
        .Method<&Ray::GetPoint>("GetPoint");
    // Settings that need no reaction are Fields; targetTexture is a Property because setting it
    // has to pass through set_targetTexture. The image effect entries wrap the onRenderImage list,
    // so the list itself is not exposed: Add takes its effect by value and moves it in, and Remove
    // only needs one to compare with. RenderFrame walks the same allCameras that is published
    // here.
    DescribeComponent<Camera>(types, "Tessel.Camera")
        .Base<Component>()
        .Field<&Camera::fieldOfView>("fieldOfView")
        .Field<&Camera::orthographic>("orthographic")
        .Field<&Camera::orthographicSize>("orthographicSize")
        .Field<&Camera::nearClipPlane>("nearClipPlane")
        .Field<&Camera::farClipPlane>("farClipPlane")
        .Field<&Camera::depth>("depth")
        .Field<&Camera::cullingMask>("cullingMask")
        .Field<&Camera::allowHDR>("allowHDR")
        .Field<&Camera::depthTextureMode>("depthTextureMode")
        .Field<&Camera::clearFlags>("clearFlags")
        .Field<&Camera::backgroundColor>("backgroundColor")
        .Field<&Camera::rect>("rect")
        .Property<&Camera::targetTexture, &Camera::set_targetTexture>("targetTexture")
        .Property<&Camera::pixelRect>("pixelRect")
        .Property<&Camera::pixelWidth>("pixelWidth")
        .Property<&Camera::pixelHeight>("pixelHeight")
        .Property<&Camera::aspect>("aspect")
        .Method<&Camera::WorldToScreenPoint>("WorldToScreenPoint")
        .Method<&Camera::ScreenToWorldPoint>("ScreenToWorldPoint")
        .Method<&Camera::WorldToViewportPoint>("WorldToViewportPoint")
        .Method<&Camera::ViewportToWorldPoint>("ViewportToWorldPoint")
        .Method<&Camera::ScreenPointToRay>("ScreenPointToRay")
        .Method<&Camera::ViewportPointToRay>("ViewportPointToRay")
        .Method<&Camera::Render>("Render")
        .Method<[](Camera& c, Camera::ImageEffect e) { c.onRenderImage.Add(std::move(e)); }>("AddImageEffect")
        .Method<[](Camera& c, const Camera::ImageEffect& e) { c.onRenderImage.Remove(e); }>("RemoveImageEffect")
        .StaticProperty<&Camera::main>("main")
        .StaticProperty<&Camera::allCameras>("allCameras");
    types.Class<SortingLayer>("Tessel.SortingLayer")
        .Function<&SortingLayer::NameToID>("NameToID")
        .Function<&SortingLayer::IDToName>("IDToName")
        .Function<&SortingLayer::GetLayerValueFromName>("GetLayerValueFromName")
        .Function<&SortingLayer::Add>("Add");
    // The pipeline is a singleton, so the lambdas fetch Instance() at the time of the call and no
    // pipeline object is handed out. CaptureScreenshot only notes the path; the file is written
    // during a later RenderFrame.
    types.Class<RenderPipeline>("Tessel.RenderPipeline")
        .StaticProperty<[] { return RenderPipeline::Instance().lastDrawCalls(); }>("lastDrawCalls")
        .Function<[] { RenderPipeline::Instance().RequestPicture(); }>("RequestPicture")
        .Function<[](const std::string& p) { RenderPipeline::Instance().CaptureScreenshot(p); }>("CaptureScreenshot");
}

}  // namespace

// Stands outside the unnamed namespace, unlike the helpers above. It names the members _material
// and _mesh directly, so it must keep its access to them.
void DescribeRenderers(TypeRegistry& types) {
    // "sharedMaterial" is entered twice on purpose: the Property goes through the accessors, and
    // the Field with Publish::No reaches the stored pointer itself. Renderer is described before
    // the classes that name it as their base.
    types.Class<Renderer>("Tessel.Renderer")
        .Base<Component>()
        .Property<&Renderer::sharedMaterial, &Renderer::set_sharedMaterial>("sharedMaterial")
        .Field<&Renderer::_material>("sharedMaterial", Publish::No)  // stored in templates and copies
        .Property<&Renderer::material, &Renderer::set_material>("material")
        .Property<&Renderer::sortingLayerName, &Renderer::set_sortingLayerName>("sortingLayerName")
        .Property<&Renderer::sortingLayerID, &Renderer::set_sortingLayerID>("sortingLayerID")
        .Field<&Renderer::sortingOrder>("sortingOrder")
        .Field<&Renderer::lightmapIndex>("lightmapIndex")
        .Field<&Renderer::lightmapScaleOffset>("lightmapScaleOffset")
        .Property<&Renderer::isVisible>("isVisible")
        .Property<&Renderer::bounds>("bounds");
    // As with sharedMaterial on Renderer, "mesh" is both a Property with accessors and an
    // unpublished Field on the stored pointer. Dropping the Field would leave _mesh itself
    // undescribed.
    DescribeComponent<MeshFilter>(types, "Tessel.MeshFilter")
        .Base<Component>()
        .Property<&MeshFilter::mesh, &MeshFilter::set_mesh>("mesh")
        .Property<&MeshFilter::sharedMesh, &MeshFilter::set_sharedMesh>("sharedMesh")
        .Field<&MeshFilter::_mesh>("mesh", Publish::No);
    // Adds no members of its own; what can be reached on a MeshRenderer comes from its bases.
    DescribeComponent<MeshRenderer>(types, "Tessel.MeshRenderer").Base<Renderer>();
    DescribeComponent<LineRenderer>(types, "Tessel.LineRenderer")
        .Base<Renderer>()
        .Field<&LineRenderer::positions>("positions")
        .Field<&LineRenderer::useWorldSpace>("useWorldSpace")
        .Field<&LineRenderer::startColor>("startColor")
        .Field<&LineRenderer::endColor>("endColor")
        .Property<&LineRenderer::positionCount, &LineRenderer::set_positionCount>("positionCount")
        .Method<&LineRenderer::SetPosition>("SetPosition");
    // A trail's points can be read but not placed: positionCount has no setter and there is no
    // SetPosition, in contrast to LineRenderer above. Clear is the one entry that acts on the
    // points.
    DescribeComponent<TrailRenderer>(types, "Tessel.TrailRenderer")
        .Base<Renderer>()
        .Field<&TrailRenderer::time>("time")
        .Field<&TrailRenderer::minVertexDistance>("minVertexDistance")
        .Field<&TrailRenderer::emitting>("emitting")
        .Field<&TrailRenderer::startColor>("startColor")
        .Field<&TrailRenderer::endColor>("endColor")
        .Property<&TrailRenderer::positionCount>("positionCount")
        .Method<&TrailRenderer::GetPosition>("GetPosition")
        .Method<&TrailRenderer::Clear>("Clear");
    // These two renderers are described by functions of their own, called here so that Renderer is
    // already in the registry when they run.
    DescribeSkinnedMeshRenderer(types);
    DescribeParticleSystem(types);
}

// The descriptions come first because the later steps lean on them: the material loader, for one,
// looks up Texture in the registry and sets null textures when it is not there.
void RegisterRenderTypes(TypeRegistry& types) {
    DescribeTextures(types);
    DescribeShading(types);
    DescribeMeshes(types);
    DescribeCameras(types);
    DescribeRenderers(types);
    DescribeLightmapSettings(types);
    // Has to be done before a bundle loads a material that names a built-in shader, since the
    // loader throws a DataError when Shader::Find comes back empty.
    AddBuiltinShaders();
    RegisterRenderAssetKinds();
    DownloadHandlerTexture::Register();
    RegisterMeshAssetKind();
    // Comes last, so drawing is hooked into the frame only when types, shaders and asset kinds are
    // in place.
    RenderPipeline::Instance().Install();
}

}  // namespace Tessel
