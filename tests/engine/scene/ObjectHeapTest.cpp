/*
 * Compares the addresses of scene objects and components to check where the object heap puts them.
 * One test copies a tree twice and asks that the parts of each copy lie close together; the other
 * frees a component and expects the next of the same type in its place. Both are skipped under the
 * address sanitizer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/scene/Transform.h"

using namespace Tessel;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// GCC defines this macro, while Clang answers through __has_feature; the nested #if keeps a
// preprocessor without __has_feature from having to parse the call.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

class Tag : public Component {
public:
    std::string note = "a note too long to be kept inside the string itself";
};

/// Every scene object of the tree, its transform and its other components, with their sizes.
void Collect(const Transform* tr, std::vector<std::pair<std::uintptr_t, std::size_t>>& out) {
    out.emplace_back(reinterpret_cast<std::uintptr_t>(tr->sceneObject()), sizeof(SceneObject));
    // The component list includes the transform itself; anything else is measured as a Tag, so the
    // sizes hold only for trees made of these two.
    for (const Component* c : tr->sceneObject()->components())
        out.emplace_back(reinterpret_cast<std::uintptr_t>(c), c == tr ? sizeof(Transform) : sizeof(Tag));
    for (const Transform* child : tr->children()) Collect(child, out);
}

}  // namespace

TEST(ObjectHeap, ATreeMadeInOneGoLiesInOneStretchInTheOrderItWasMade) {
    if (kSanitized) GTEST_SKIP() << "under the address sanitizer objects come from its own heap";
    auto& types = TypeRegistry::Instance();
    RegisterSceneTypes(types);
    DescribeComponent<Tag>(types, "Test.Tag").Base<Component>().Field<&Tag::note>("note");
    // Names and lists made between the objects (long names, component and child lists) go
    // elsewhere: the objects follow one another with no more than a cache line's alignment between.
    SceneObject* original = SceneObject::Create("a root with a name longer than a short string");
    original->AddComponent<Tag>();
    for (int i = 0; i < 6; ++i) {
        SceneObject* child = SceneObject::Create("a child with a name longer than a short string");
        child->AddComponent<Tag>();
        child->transform()->SetParent(original->transform(), false);
    }
    for (int copy = 0; copy < 2; ++copy) {
        SceneObject* tree = SceneObject::Instantiate(original);
        std::vector<std::pair<std::uintptr_t, std::size_t>> parts;
        Collect(tree->transform(), parts);
        // Seven scene objects, each with a transform and a Tag: 7 * 3 = 21.
        ASSERT_EQ(parts.size(), 21u);
        std::sort(parts.begin(), parts.end());
        for (std::size_t i = 1; i < parts.size(); ++i) {
            const auto end = parts[i - 1].first + parts[i - 1].second;
            // The difference is unsigned, so overlapping parts would wrap round to a huge number
            // and fail too.
            EXPECT_LT(parts[i].first - end, 64u) << "part " << i << " of copy " << copy;
        }
        for (const Component* c : tree->GetComponentsInChildren<Transform>())
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(c) % 64, 0u) << "a transform starts a cache line";
    }
}

TEST(ObjectHeap, AFreedObjectsMemoryGoesToTheNextOfItsSize) {
    if (kSanitized) GTEST_SKIP() << "under the address sanitizer objects come from its own heap";
    SceneObject* holder = SceneObject::Create("holder");
    Tag* first = holder->AddComponent<Tag>();
    const void* place = first;
    // Ends the component but keeps its memory until the flush, so without the next call the place
    // could not be reused yet.
    Object::DestroyImmediate(first);
    Object::FlushDestroyed();  // freed at the end of the frame
    Tag* second = holder->AddComponent<Tag>();
    EXPECT_EQ(static_cast<const void*>(second), place);
    EXPECT_EQ(second->note, "a note too long to be kept inside the string itself");
    SceneObject* other = SceneObject::Create("other");
    EXPECT_NE(static_cast<const void*>(other), place);
}
