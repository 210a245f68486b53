/*
 * Checks which material a DuckMat hands out (the shared one, a raised flash copy, a spare or a
 * shader variant) and who destroys it, then checks the tree helpers in DuckUtils. The handle owns
 * the copies it makes, and Dispose destroys those it still holds, while the material passed to its
 * constructor must survive. Tests therefore compare pointers for identity and use Object::IsAlive
 * to see ownership.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/render/Material.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "world/duck/DuckDefine.h"
#include "world/duck/DuckMat.h"
#include "world/duck/DuckUtils.h"

using namespace Vesk::VeskEngine::Game;
using namespace Tessel;

namespace {

Material* MaterialOf(const std::string& shader, float intensity = 0) {
    Shader* s = Shader::Find(shader);
    // Looks the shader up before adding it, so repeated calls with one name, within a test or
    // across tests, share a single shader.
    if (!s) s = Shader::Add(shader, "");
    auto* m = Object::New<Material>(s);
    m->SetFloat(DuckDefine::FlashName, intensity);
    return m;
}

Transform* Node(const std::string& name, Transform* parent = nullptr) {
    auto* t = SceneObject::Create(name)->transform();
    if (parent) t->SetParent(parent);
    return t;
}

}  // namespace

TEST(DuckMat, TheFlashShaderGetsARaisedCopyOthersTheSharedMaterial) {
    const struct {
        float intensity, flash;
    } cases[] = {{0.1f, 1}, {0.5f, 2}, {2, 8}};
    for (const auto& c : cases) {
        Material* shared = MaterialOf(DuckDefine::FlashShaderName, c.intensity);
        DuckMat handle(shared);
        Material* flash = handle.GetFlash();
        ASSERT_NE(flash, shared);
        EXPECT_FLOAT_EQ(flash->GetFloat(DuckDefine::FlashName), c.flash) << c.intensity;
        EXPECT_FLOAT_EQ(shared->GetFloat(DuckDefine::FlashName), c.intensity);
        handle.Dispose();
        EXPECT_FALSE(Object::IsAlive(flash));
        EXPECT_TRUE(Object::IsAlive(shared)) << "the loaded material belongs to its resource";
    }
    Material* plain = MaterialOf("Q5/Plain", 0.5f);
    EXPECT_EQ(DuckMat(plain).GetFlash(), plain);
    // With this static switch off, even the flash shader gets the shared material itself rather
    // than a copy.
    DuckDefine::Flash = false;
    Material* off = MaterialOf(DuckDefine::FlashShaderName, 0.5f);
    EXPECT_EQ(DuckMat(off).GetFlash(), off);
}

TEST(DuckMat, KeepsSixSpareCopiesAndLeavesForeignOnesAlone) {
    Material* shared = MaterialOf("Q5/Plain");
    DuckMat handle(shared);
    EXPECT_EQ(handle.GetBaseMaterial(true), shared);
    std::vector<Material*> copies;
    // Seven is one more than the spare list holds, so restoring them all shows the limit at work.
    // No copy is restored before the loop ends, which is why all seven must be distinct.
    for (int i = 0; i < 7; ++i) copies.push_back(handle.GetBaseMaterial(false));
    EXPECT_EQ(std::set<Material*>(copies.begin(), copies.end()).size(), 7u);
    for (Material* m : copies) EXPECT_NE(m, shared);
    for (Material* m : copies) handle.RestoreMaterial(m);
    EXPECT_EQ(handle.variants()[0]->spareCount(), 6u);
    EXPECT_FALSE(Object::IsAlive(copies[6])) << "the seventh is destroyed";
    // Taking copies[0] back out lowers the spare count from six to five. The two restores below
    // must leave it at five, since neither material is a copy made by this handle.
    EXPECT_EQ(handle.GetBaseMaterial(false), copies[0]) << "oldest spare first";

    handle.RestoreMaterial(shared);  // its own base is never a spare
    Material* foreign = MaterialOf("Q5/Other");
    handle.RestoreMaterial(foreign);
    EXPECT_TRUE(Object::IsAlive(foreign));
    EXPECT_EQ(handle.variants()[0]->spareCount(), 5u);
    handle.Dispose();
    // copies[1] is still in the spare list at this point, so Dispose destroys it along with the
    // list.
    EXPECT_FALSE(Object::IsAlive(copies[1]));
    EXPECT_TRUE(Object::IsAlive(shared));
}

TEST(DuckMat, ShaderVariantsAreMadeOnceAndCopiedAfter) {
    // The intensity of 0.25 is there to show that a shader variant takes over the base material's
    // properties and changes only the shader.
    Material* shared = MaterialOf("Q5/Plain", 0.25f);
    Shader* x = Shader::Add("Q5/X", "");
    DuckMat handle(shared);
    // The first request creates the variant and returns it directly, even though sharing was not
    // asked for. Later requests with false get copies of it, and those with true get the variant
    // itself.
    Material* own = handle.GetShaderMaterial("Q5/X", false);
    EXPECT_EQ(own->shader(), x);
    EXPECT_FLOAT_EQ(own->GetFloat(DuckDefine::FlashName), 0.25f);
    Material* copy = handle.GetShaderMaterial("Q5/X", false);
    EXPECT_NE(copy, own);
    EXPECT_EQ(copy->shader(), x);
    EXPECT_EQ(handle.GetShaderMaterial("Q5/X", true), own);
    EXPECT_EQ(handle.GetShaderMaterial("No/Such", true), shared) << "an unknown shader gives the base";
    handle.RestoreMaterial(copy);
    // Index 0 holds the base material and index 1 the first shader variant. A restored copy must
    // go to the list of the variant it was made from.
    EXPECT_EQ(handle.variants()[1]->spareCount(), 1u);
    handle.Dispose();
    EXPECT_FALSE(Object::IsAlive(own));
    EXPECT_FALSE(Object::IsAlive(copy));
}

TEST(DuckUtils, FindsNodesRenderersAndDumpsTheTree) {
    RegisterSceneTypes(TypeRegistry::Instance());
    RegisterRenderTypes(TypeRegistry::Instance());
    Transform* root = Node("root");
    Transform* first = Node("first", root);
    Transform* second = Node("second", root);
    // Two nodes share the name, one under each branch, so the result reveals the search order. The
    // root itself also counts as a match.
    Transform* early = Node("hand", first);
    Transform* late = Node("hand", second);
    EXPECT_EQ(DuckUtils::FindTr(root, "hand"), late) << "later children are searched first";
    EXPECT_EQ(DuckUtils::FindTr(root, "root"), root);
    EXPECT_EQ(DuckUtils::FindTr(root, "none"), nullptr);
    EXPECT_NE(early, late);

    EXPECT_EQ(DuckUtils::FindRender(root), nullptr);
    Node("Body", first)->sceneObject()->AddComponent<MeshRenderer>();
    EXPECT_EQ(DuckUtils::FindRender(root), nullptr) << "the name is compared exactly";
    auto* body = Node("body", second)->sceneObject()->AddComponent<MeshRenderer>();
    EXPECT_EQ(DuckUtils::FindRender(root), body);

    DuckUtils::ApplyLayer(root, 9);
    EXPECT_EQ(late->sceneObject()->layer(), 9);
    EXPECT_EQ(body->sceneObject()->layer(), 9);

    Transform* small = Node("top");
    Node("leaf", small);
    // The dump opens with the root's name and a colon, then gives each node with its component,
    // indented two spaces per level.
    EXPECT_EQ(DuckUtils::Detail(small), "top:\ntop [Tessel.Transform]\n  leaf [Tessel.Transform]\n");
}
