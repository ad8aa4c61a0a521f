#include "engine/CallFunc.h"
#include "engine/DelayTime.h"
#include "engine/Director.h"
#include "engine/Ease.h"
#include "engine/Node.h"
#include "engine/ScaleTo.h"
#include "engine/Scene.h"
#include "engine/Sequence.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

constexpr int kBullets = 5000;
constexpr int kLifeFrames = 870;  // 13 s waiting plus 0.5 s shrinking, plus the 1 s swell overlapping

// The life of one enemy bullet on the action layer: it swells in with an overshoot over 1 s,
// starts moving after 1 s, and after 13 s shrinks away in 0.5 s and leaves the field.
struct Field {
    eng::Scene* scene = nullptr;
    int alive = 0;        // bullets on the field
    int64_t moving = 0;   // bullets that have started to move (keeps the calls honest)

    void spawn() {
        eng::Node* bullet = eng::Node::create();
        scene->addChild(bullet);
        bullet->setScale(0.0f);
        bullet->runAction(eng::Ease::backOut(eng::ScaleTo::create(1.0f, 1.0f)));
        bullet->runAction(
            eng::Sequence::create(eng::DelayTime::create(1.0f), eng::CallFunc::create([this] { ++moving; })));
        bullet->runAction(eng::Sequence::create(eng::DelayTime::create(13.0f), eng::ScaleTo::create(0.5f, 0.0f),
                                                eng::CallFunc::create([this, bullet] {
                                                    bullet->removeFromParent();
                                                    --alive;
                                                })));
        ++alive;
    }
    void topUp() {
        while (alive < kBullets) spawn();
    }
};

// Steady state: 5,000 bullets of every age, the finished ones replaced as they leave. The
// figure is the whole frame without drawing: input, posted work, actions, timers, pool.
void BM_BulletActionsPerFrame(benchmark::State& state) {
    eng::Director& director = eng::Director::instance();
    director.reset();
    Field field;
    field.scene = eng::Scene::create();
    director.runWithScene(field.scene);
    // Spread the ages evenly: bring bullets in over one lifetime.
    for (int frame = 0; frame < kLifeFrames; ++frame) {
        int target = static_cast<int>(static_cast<int64_t>(kBullets) * (frame + 1) / kLifeFrames);
        while (field.alive < target) field.spawn();
        director.stepFrame();
    }
    for (auto _ : state) {
        director.stepFrame();
        field.topUp();
    }
    benchmark::DoNotOptimize(field.moving);
    state.counters["ns_per_bullet_frame"] =
        benchmark::Counter(static_cast<double>(kBullets), benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
    state.counters["bullets"] = field.alive;
    director.reset();
}
BENCHMARK(BM_BulletActionsPerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
