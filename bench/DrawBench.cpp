// Drawing a crowded battle with the SDL renderer: 3,000 bullets and the HUD's labels, in the
// off-screen software surface of headless runs (621 x 1104) and in a window (when there is a
// display; run under xvfb-run with SDL_RENDER_DRIVER=software to measure the window mode
// without a graphics card).
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/RefPtr.h"
#include "engine/Scene.h"
#include "engine/SdlRenderer.h"
#include "engine/SdlTextureCopies.h"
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

// The kinds of field drawn: all bullets upright and settled; half of them turned (as aimed
// bullets are); or the mix of a real battle, where bullets keep arriving and leaving.
enum FieldKind : int64_t { kUpright = 0, kHalfTurned = 1, kMixed = 2 };

const char* nameOf(int64_t kind) {
    switch (kind) {
        case kUpright: return "upright";
        case kHalfTurned: return "half turned";
        case kMixed: return "mixed: 8% swelling, 4% shrinking, 1% fading";
    }
    return "?";
}

// The eased swell of a new bullet: past full size and back, as the game's back-out curve does.
float backOut(float t) {
    const float s = 1.70158f;
    float u = t - 1.0f;
    return u * u * ((s + 1.0f) * u + s) + 1.0f;
}
float backIn(float t) {
    const float s = 1.70158f;
    return t * t * ((s + 1.0f) * t - s);
}

// A battle field at its busiest, with the HUD's stage, clock and coins. In the mixed field, as
// in play, a bullet swells in over its first second (8% of a life), shrinks away over its last
// half second (4%), and a few fade out as they are absorbed; all the others sit at full size.
// Each field step moves those along by one frame, every bullet at its own point of its life.
struct Field {
    eng::RefPtr<eng::Scene> scene;
    std::vector<eng::Sprite*> swelling;   // scale 0 to 1 over 60 frames
    std::vector<eng::Sprite*> shrinking;  // scale 1 to 0 over 30 frames
    std::vector<eng::Sprite*> fading;     // opacity 255 to 0 over 30 frames
    int frame = 0;

    void step() {
        ++frame;
        for (std::size_t i = 0; i < swelling.size(); ++i)
            swelling[i]->setScale(backOut(static_cast<float>((frame + static_cast<int>(i) * 7) % 60) / 60.0f));
        for (std::size_t i = 0; i < shrinking.size(); ++i)
            shrinking[i]->setScale(1.0f - backIn(static_cast<float>((frame + static_cast<int>(i) * 5) % 30) / 30.0f));
        for (std::size_t i = 0; i < fading.size(); ++i)
            fading[i]->setOpacity(static_cast<uint8_t>(255 - (frame + static_cast<int>(i) * 3) % 30 * 255 / 30));
    }
};

Field crowdedField(int64_t kind) {
    Field field;
    field.scene = eng::Scene::create();
    eng::RefPtr<eng::Texture> bullet = bulletPicture();
    const eng::Color3B tints[] = {{255, 80, 80},   {80, 160, 255},  {255, 200, 60}, {120, 220, 120},
                                  {220, 120, 255}, {255, 140, 0},   {0, 200, 200},  {255, 255, 255},
                                  {255, 100, 180}, {160, 160, 160}, {90, 90, 255}};
    // The older fields keep their ten tints so their figures stay comparable.
    const int tintCount = kind == kMixed ? 11 : 10;
    for (int i = 0; i < kBullets; ++i) {
        eng::Sprite* sprite = eng::Sprite::createWithTexture(bullet.get());
        sprite->setPosition(static_cast<float>((i * 37) % 1242), static_cast<float>((i * 101) % 1900 + 150));
        sprite->setColor(tints[i % tintCount]);
        if (kind == kHalfTurned && i % 2 == 0) sprite->setRotation(static_cast<float>(i % 360));
        if (kind == kMixed) {
            // Out of every 100 bullets: 8 swell, 4 shrink, 1 fades.
            int k = (i * 61) % 100;
            if (k < 8)
                field.swelling.push_back(sprite);
            else if (k < 12)
                field.shrinking.push_back(sprite);
            else if (k < 13)
                field.fading.push_back(sprite);
        }
        field.scene->addChild(sprite);
    }
    const char* texts[] = {"STAGE 12", "27", "1,234,567", "II"};
    const float xs[] = {621, 621, 1000, 80};
    const float ys[] = {2100, 1980, 2100, 2100};
    for (int i = 0; i < 4; ++i) {
        eng::Label* label = eng::Label::create(texts[i], kRoboto, 70);
        if (!label) continue;
        label->setPosition(xs[i], ys[i]);
        label->setTextColor({101, 135, 147, 255});
        field.scene->addChild(label, 10);
    }
    field.step();
    return field;
}

void drawFrames(benchmark::State& state, eng::SdlRenderer& renderer, Field& field) {
    for (auto _ : state) {
        renderer.beginFrame();
        field.scene->visit(renderer, eng::AffineTransform::identity());
        renderer.endFrame();
        renderer.present();
        field.step();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    if (const eng::SdlTextureCopies* copies = renderer.preparedCopies()) {
        // How the ready-made pictures served the run: draws per frame from a kept copy, and
        // copies made, declined (drawn directly) and evicted per frame.
        auto perFrame = [](uint64_t n) {
            return benchmark::Counter(static_cast<double>(n), benchmark::Counter::kAvgIterations);
        };
        state.counters["copyHits"] = perFrame(copies->counts().hits);
        state.counters["copyMade"] = perFrame(copies->counts().made);
        state.counters["copyDeclined"] = perFrame(copies->counts().declined);
        state.counters["copyEvicted"] = perFrame(copies->counts().evicted);
        state.counters["copies"] = static_cast<double>(copies->size());
    }
}

// Headless pictures: the software rasteriser into a 621 x 1104 surface. Arg: the field's kind.
void BM_DrawBattleOffscreen(benchmark::State& state) {
    eng::Director::instance().reset();
    auto renderer = eng::SdlRenderer::createOffscreen();
    if (!renderer) {
        state.SkipWithError("no software renderer");
        return;
    }
    state.SetLabel(nameOf(state.range(0)));
    Field field = crowdedField(state.range(0));
    drawFrames(state, *renderer, field);
    field = Field{};
    renderer.reset();
    eng::Director::instance().reset();
}
BENCHMARK(BM_DrawBattleOffscreen)
    ->Arg(kUpright)
    ->Arg(kHalfTurned)
    ->Arg(kMixed)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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
                   std::to_string(renderer->outputHeight()) + ", " + nameOf(state.range(0)));
    Field field = crowdedField(state.range(0));
    drawFrames(state, *renderer, field);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    field = Field{};
    renderer.reset();
    window.reset();
    eng::Director::instance().reset();
}
BENCHMARK(BM_DrawBattleWindow)
    ->Arg(kUpright)
    ->Arg(kHalfTurned)
    ->Arg(kMixed)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
