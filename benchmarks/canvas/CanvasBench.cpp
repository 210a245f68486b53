// canvas.idle   graphics rebuilt in a frame where none of 2,000 changed
// canvas.draws  draws for 200 images of one atlas followed by 200 texts of one font
// canvas.scale  a frame's canvas work for 2,000 moving graphics, as a multiple of that for 200
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/Font.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/RegisterCanvasTypes.h"
#include "engine/canvas/Text.h"
#include "engine/device/Display.h"
#include "engine/device/RegisterDeviceTypes.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/render/Texture.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "support/Figures.h"

using namespace Tessel;

namespace {

// Builds canvases full of small graphics and takes three figures from them: a count of rebuilds, a
// count of batches and a ratio of frame times. Each figure makes its own canvases, fills them
// through Add, and runs layout before building batches. It switches its canvases off once it has
// its result. The types are registered in main before the figures are handed over.
Canvas* MakeCanvas(const std::string& name) {
    auto* root = SceneObject::Create(name);
    return root->AddComponent<Canvas>();
}

template <class G>
G* Add(Canvas* canvas, Vector2 at) {
    auto* o = SceneObject::Create("G");
    auto* rt = o->AddComponent<RectTransform>();
    rt->SetParent(canvas->transform(), false);
    rt->set_sizeDelta({20, 20});
    rt->set_anchoredPosition(at);
    return o->AddComponent<G>();
}

/// Seconds for one frame of canvas work with every graphic moved: the best of several frames.
double MovingFrame(Canvas* canvas, const std::vector<Image*>& images) {
    // Higher than a real frame could take, so the first frame replaces it.
    double best = 1e9;
    for (int frame = 0; frame < 15; ++frame) {
        const auto start = std::chrono::steady_clock::now();
        for (Image* image : images) {
            // A shift of one unit gives every graphic a new position in each frame. The moves are
            // inside the timed span, along with layout and batching.
            Vector2 p = image->rectTransform()->anchoredPosition();
            image->rectTransform()->set_anchoredPosition({p.x + 1, p.y});
        }
        Canvas::LayoutAll();
        canvas->BuildBatches();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

double Idle() {
    Canvas* canvas = MakeCanvas("Idle");
    // A grid of 50 columns and 40 rows, 20 units apart to match the graphics' size. Graphic 73
    // lands in column 23, row 1, at (460, 20).
    for (int i = 0; i < 2000; ++i)
        Add<Image>(canvas, {static_cast<float>(i % 50) * 20, static_cast<float>(i / 50) * 20});
    // The first pass takes the rebuilds that new graphics need. The counter is read only after it,
    // so the difference covers just the second, unchanged pass.
    Canvas::LayoutAll();
    canvas->BuildBatches();
    const auto before = Graphic::rebuildCount();
    Canvas::LayoutAll();
    canvas->BuildBatches();
    canvas->sceneObject()->SetActive(false);
    return static_cast<double>(Graphic::rebuildCount() - before);
}

double Draws() {
    Canvas* canvas = MakeCanvas("Draws");
    auto* atlas = Object::New<Texture2D>(256, 256);
    // Every image gets its own sprite, but all are cut from the one texture. The cells are 16 wide
    // and repeat after 16 images: image 17 takes x = 16, and the last cell ends at 256, the
    // atlas's edge.
    for (int i = 0; i < 200; ++i) {
        auto* image = Add<Image>(canvas, {static_cast<float>(i), 0});
        image->set_sprite(Sprite::Create(atlas, Rect(static_cast<float>(i % 16) * 16, 0, 16, 16), {0.5f, 0.5f}));
    }
    // The texts are added after all the images, and at y = 100 they stand clear of the row of
    // images at y = 0.
    for (int i = 0; i < 200; ++i)
        Add<Text>(canvas, {static_cast<float>(i), 100})->set_text("文字 " + std::to_string(i));
    Canvas::LayoutAll();
    const auto draws = canvas->BuildBatches().size();
    canvas->sceneObject()->SetActive(false);
    return static_cast<double>(draws);
}

double Scale() {
    auto fill = [](int n) {
        Canvas* canvas = MakeCanvas("Scale");
        std::vector<Image*> images;
        // Positions are one unit apart while the graphics are 20 wide, so neighbours overlap
        // heavily, in both sizes alike.
        for (int i = 0; i < n; ++i)
            images.push_back(Add<Image>(canvas, {static_cast<float>(i % 50), static_cast<float>(i / 50)}));
        return std::make_pair(canvas, images);
    };
    auto [small, smallImages] = fill(200);
    auto [large, largeImages] = fill(2000);
    // The middle of five rounds, each the best frame of its size: steady on a busy machine.
    std::vector<double> ratios;
    for (int round = 0; round < 5; ++round)
        ratios.push_back(MovingFrame(large, largeImages) / MovingFrame(small, smallImages));
    // Sorting puts the median at index 2 of the five. Ratios of 9.8, 30, 10.1, 11 and 10.4 give
    // 10.4, so one disturbed round does not decide the figure. Cost in step with the number of
    // graphics would give about 10.
    std::sort(ratios.begin(), ratios.end());
    small->sceneObject()->SetActive(false);
    large->sceneObject()->SetActive(false);
    return ratios[2];
}

}  // namespace

int main(int argc, char** argv) {
    auto& types = TypeRegistry::Instance();
    RegisterSceneTypes(types);
    RegisterDeviceTypes(types);
    RegisterRenderTypes(types);
    RegisterCanvasTypes(types);
    VeskBench::Figure("canvas.idle", 0, Idle);
    VeskBench::Figure("canvas.draws", 4, Draws);
    VeskBench::Figure("canvas.scale", 12, Scale);
    return VeskBench::Main(argc, argv);
}
