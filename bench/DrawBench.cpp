// Drawing a crowded battle with the SDL renderer: 3,000 bullets and the HUD's labels, in the
// off-screen software surface of headless runs (621 x 1104) and in a window (when there is a
// display; run under xvfb-run with SDL_RENDER_DRIVER=software to measure the window mode
// without a graphics card).
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/RefPtr.h"
#include "engine/Scene.h"
#include "engine/SdlRenderer.h"
#include "engine/SdlWindow.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kRoboto = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf";
constexpr int kBullets = 3000;

// A bullet as the pack paints one: a 36-pixel disc with a soft rim.
eng::Texture* bulletPicture() {
    const int size = 36;
    std::vector<uint8_t> rgba(size * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(x + 0.5f - size / 2.0f, y + 0.5f - size / 2.0f) / (size / 2.0f);
            uint8_t* p = &rgba[static_cast<std::size_t>((y * size + x) * 4)];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(d >= 1.0f ? 0 : d > 0.8f ? 255 * (1.0f - d) / 0.2f : 255);
        }
    return eng::Texture::create(size, size, std::move(rgba), "bench:bullet");
}

// The battle field at its busiest: bullets spread over the play field in their ten tints, half
// of them turned when `turned` (as aimed bullets are), and the HUD's stage, clock and coins.
eng::Scene* crowdedField(bool turned) {
    eng::Scene* scene = eng::Scene::create();
    eng::RefPtr<eng::Texture> bullet = bulletPicture();
    const eng::Color3B tints[] = {{255, 80, 80},  {80, 160, 255}, {255, 200, 60}, {120, 220, 120}, {220, 120, 255},
                                  {255, 140, 0},  {0, 200, 200},  {255, 255, 255}, {255, 100, 180}, {160, 160, 160}};
    for (int i = 0; i < kBullets; ++i) {
        eng::Sprite* sprite = eng::Sprite::createWithTexture(bullet.get());
        sprite->setPosition(static_cast<float>((i * 37) % 1242), static_cast<float>((i * 101) % 1900 + 150));
        sprite->setColor(tints[i % 10]);
        if (turned && i % 2 == 0) sprite->setRotation(static_cast<float>(i % 360));
        scene->addChild(sprite);
    }
    const char* texts[] = {"STAGE 12", "27", "1,234,567", "II"};
    const float xs[] = {621, 621, 1000, 80};
    const float ys[] = {2100, 1980, 2100, 2100};
    for (int i = 0; i < 4; ++i) {
        eng::Label* label = eng::Label::create(texts[i], kRoboto, 70);
        if (!label) continue;
        label->setPosition(xs[i], ys[i]);
        label->setTextColor({101, 135, 147, 255});
        scene->addChild(label, 10);
    }
    return scene;
}

void drawFrames(benchmark::State& state, eng::SdlRenderer& renderer, eng::Scene* scene) {
    for (auto _ : state) {
        renderer.beginFrame();
        scene->visit(renderer, eng::AffineTransform::identity());
        renderer.endFrame();
        renderer.present();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Headless pictures: the software rasteriser into a 621 x 1104 surface. Arg: 1 = half the
// bullets turned.
void BM_DrawBattleOffscreen(benchmark::State& state) {
    eng::Director::instance().reset();
    auto renderer = eng::SdlRenderer::createOffscreen();
    if (!renderer) {
        state.SkipWithError("no software renderer");
        return;
    }
    eng::RefPtr<eng::Scene> scene = crowdedField(state.range(0) != 0);
    drawFrames(state, *renderer, scene.get());
    scene = nullptr;
    renderer.reset();
    eng::Director::instance().reset();
}
BENCHMARK(BM_DrawBattleOffscreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The window at its start size, presented without waiting for the display's refresh, so the
// figure is what the renderer can sustain.
void BM_DrawBattleWindow(benchmark::State& state) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    eng::Director::instance().reset();
    auto window = eng::SdlWindow::create("DrawBench");
    if (!window) {
        state.SkipWithError("no window");
        return;
    }
    auto renderer = eng::SdlRenderer::createForWindow(window->sdlWindow(), false);
    if (!renderer) {
        state.SkipWithError("no renderer for the window");
        return;
    }
    state.SetLabel(renderer->driverName() + " " + std::to_string(renderer->outputWidth()) + "x" +
                   std::to_string(renderer->outputHeight()));
    eng::RefPtr<eng::Scene> scene = crowdedField(state.range(0) != 0);
    drawFrames(state, *renderer, scene.get());
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    scene = nullptr;
    renderer.reset();
    window.reset();
    eng::Director::instance().reset();
}
BENCHMARK(BM_DrawBattleWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
