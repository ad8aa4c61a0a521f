#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/NullRenderer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kRoboto = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf";

// Walking a crowded battle field: bullets as sprites under one scene, drawn into a renderer
// that only counts, so the figure is the scene graph's own cost per frame.
void BM_VisitSprites(benchmark::State& state) {
    eng::Director::instance().reset();
    eng::RefPtr<eng::Texture> bullet = eng::Texture::create(16, 16, std::vector<uint8_t>(16 * 16 * 4, 255), "bullet");
    eng::RefPtr<eng::Scene> scene = eng::Scene::create();
    for (int64_t i = 0; i < state.range(0); ++i) {
        eng::Sprite* sprite = eng::Sprite::createWithTexture(bullet.get());
        sprite->setPosition(static_cast<float>(i % 1242), static_cast<float>(i * 7 % 2208));
        sprite->setRotation(static_cast<float>(i % 360));
        scene->addChild(sprite, static_cast<int>(i % 5));
    }
    eng::NullRenderer renderer;
    for (auto _ : state) {
        renderer.beginFrame();
        scene->visit(renderer, eng::AffineTransform::identity());
        renderer.endFrame();
    }
    benchmark::DoNotOptimize(renderer.counts().quads);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    scene = nullptr;
    eng::Director::instance().reset();
}
BENCHMARK(BM_VisitSprites)->Arg(500)->Arg(3000);

// The coin label changes text on every pickup; this is what one change costs when drawn.
void BM_LabelChangeAndRender(benchmark::State& state) {
    eng::Director::instance().reset();
    eng::RefPtr<eng::Label> label = eng::Label::create("0", kRoboto, static_cast<float>(state.range(0)));
    if (!label) {
        state.SkipWithError("no Roboto font installed");
        return;
    }
    int coins = 0;
    for (auto _ : state) {
        coins += 37;
        label->setString(std::to_string(coins));
        benchmark::DoNotOptimize(label->getTexture());
    }
    label = nullptr;
    eng::Director::instance().reset();
}
BENCHMARK(BM_LabelChangeAndRender)->Arg(90)->Arg(214);

}  // namespace
