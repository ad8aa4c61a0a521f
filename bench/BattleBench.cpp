#include "arsenal/Energy.h"
#include "battle/GameScene.h"
#include "battle/enemies/Bullet.h"
#include "battle/enemies/BulletLife.h"
#include "battle/enemies/Shooter_NWay.h"
#include "bench/BulletField.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/NullRenderer.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "save/SaveDatabase.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

constexpr int kBullets = BulletField::kBullets;
constexpr float kBulletOuter = BulletField::kBulletOuter;
constexpr float kBulletHit = BulletField::kBulletHit;
constexpr float kWeaponRadius = BulletField::kWeaponRadius;
using Layout = BulletField;
static_assert(Layout::kLifeFrames == BulletLife::kLifeFrames, "the field unwinds its headings once per bullet's life");

// A battle that never starts (no clock, no emitters), holding the field as real bullets and
// weapon objects, with a save file in a scratch folder. An empty field leaves it bare.
struct Battle {
    GameScene* scene = nullptr;
    std::filesystem::path folder;

    bool build(const Layout& layout) { return build(layout.bullets, layout.weapons); }
    bool build(const std::vector<Layout::Body>& bullets, const std::vector<Layout::Body>& weapons) {
        eng::Director::instance().reset();
        folder = std::filesystem::temp_directory_path() / ("zelbrin-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        if (!eng::FileUtils::instance().setWritablePath(folder.string())) return false;
        eng::KeyValueStore::instance().reload();
#ifdef ZELBRIN_ASSET_DIR
        eng::FileUtils::instance().addSearchPath(ZELBRIN_ASSET_DIR);
#endif
        eng::Random::seed(1);
        if (!SaveDatabase::createDefaults()) return false;
        eng::Scene* holder = GameScene::createScene();
        eng::Director::instance().runWithScene(holder);
        for (eng::Node* child : holder->getChildren())
            if (auto* found = dynamic_cast<GameScene*>(child)) scene = found;
        if (!scene) return false;
        scene->stopAllActions();
        scene->field.shooters.clear();
        scene->ship->stopAllActions();
        scene->ship->setPosition({621, 200});
        scene->ship->setDestination({621, 200});
        for (const Layout::Body& b : bullets) {
            Bullet* bullet = Bullet::create(1);
            if (!bullet) return false;
            bullet->stopAllActions();
            bullet->setScale(1);
            bullet->initState({b.x, b.y}, b.angle, b.angleSpeed, b.speed, 0);
            bullet->ChangeState();
            scene->field.add(scene->field.bullets, bullet, 99);
        }
        for (const Layout::Body& w : weapons) {
            Energy* weapon = Energy::create(1, scene);
            if (!weapon) return false;
            weapon->setPosition({w.x, w.y});
            weapon->radius = kWeaponRadius;
            scene->field.add(scene->field.energies, weapon, 0);
        }
        eng::Director::instance().stepFrame();  // settles the ship's place and lets the pool go
        return true;
    }

    ~Battle() {
        eng::Director::instance().reset();
        eng::KeyValueStore::instance().resetForTests();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

void perBulletAndFrame(benchmark::State& state) {
    state.counters["ns_per_bullet_frame"] = benchmark::Counter(
        static_cast<double>(kBullets), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One frame of the battle's own work on a full field: the ship, the pickups and weapons (none
// move here), then the bullets: a step for each, and on every third frame the collision pass,
// which steps them itself and tests each against the ship, the moon and all 100 weapons.
void BM_BattleFrame(benchmark::State& state) {
    Layout layout;
    Battle battle;
    if (!battle.build(layout)) {
        state.SkipWithError("the battle could not be built (pictures or save file missing)");
        return;
    }
    GameScene* scene = battle.scene;
    int frame = 0;
    for (auto _ : state) {
        scene->moveObject(1.0f / 60);
        if (++frame % Layout::kLifeFrames != 0) continue;
        state.PauseTiming();
        for (std::size_t i = 0; i < scene->field.bullets.size(); ++i) {
            BulletState& s = scene->field.bullets.state(i);
            s.angle = Layout::unwound(s.angle);
        }
        state.ResumeTiming();
    }
    if (scene->field.bullets.size() != static_cast<std::size_t>(kBullets)) state.SkipWithError("bullets were lost");
    perBulletAndFrame(state);
    state.counters["weapons"] = static_cast<double>(scene->field.energies.size());
}
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMicrosecond);

// The same arithmetic over plain arrays: the step of every bullet each frame, and on every
// third frame the field-bounds test, the ship's wide circle and the circle test against every
// weapon, stopping at the first hit as the pass does.
void BM_BareLoopFrame(benchmark::State& state) {
    Layout layout;
    std::vector<float> x, y, angle, angleSpeed, speed, accel, outer, hitR;
    for (const Layout::Body& b : layout.bullets) {
        x.push_back(b.x), y.push_back(b.y), angle.push_back(b.angle), angleSpeed.push_back(b.angleSpeed);
        speed.push_back(b.speed), accel.push_back(0), outer.push_back(kBulletOuter), hitR.push_back(kBulletHit);
    }
    std::vector<float> wx, wy, wr;
    for (const Layout::Body& w : layout.weapons) wx.push_back(w.x), wy.push_back(w.y), wr.push_back(kWeaponRadius);
    const float shipX = 621, shipY = 200, shipWide = 40;
    const float w = 1242, h = 2208;
    constexpr float kTwoPi = 6.28318530717958647692f;
    int frame = 0;
    int64_t hits = 0;
    const std::size_t n = x.size();
    const std::size_t m = wx.size();
    for (auto _ : state) {
        if (++frame % Layout::kLifeFrames == 0) {
            state.PauseTiming();
            for (float& a : angle) a = Layout::unwound(a);
            state.ResumeTiming();
        }
        for (std::size_t i = 0; i < n; ++i) {
            const float turn = angle[i] * kTwoPi;
            x[i] += speed[i] * std::cos(turn);
            y[i] -= speed[i] * std::sin(turn);
            angle[i] += angleSpeed[i];
            speed[i] += accel[i];
        }
        if (frame % 3 != 0) continue;
        for (std::size_t i = 0; i < n; ++i) {
            const float bx = x[i], by = y[i];
            if (by > h + 50 || bx > w + 50 || bx < -50 || by < -50) continue;
            const float sx = shipX - bx, sy = shipY - by, sr = shipWide + hitR[i];
            if (sx * sx + sy * sy < sr * sr) ++hits;
            for (std::size_t j = 0; j < m; ++j) {
                const float dx = bx - wx[j], dy = by - wy[j], r = outer[i] + wr[j];
                if (dx * dx + dy * dy < r * r) {
                    ++hits;
                    break;
                }
            }
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(hits);
    benchmark::DoNotOptimize(x.data());
    if (hits != 0) state.SkipWithError("the field is meant to miss everything");
    perBulletAndFrame(state);
}
BENCHMARK(BM_BareLoopFrame)->Unit(benchmark::kMicrosecond);

// The process's peak resident memory so far, in megabytes (0 where the system does not say).
double peakResidentMegabytes() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    double kb = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %lf kB", &kb) == 1) break;
    std::fclose(status);
    return kb / 1024;
}

// Capacity: a battle whose emitters keep `rings` x 1,000 bullets alive, every frame stepped by
// the director as the game steps it (the per-frame work and the emitters on the battle's own
// clock, the bullets' swell and life on the battle's bullet clock, the scene walked as a
// headless run walks it). Fans of five bullets every four frames, one fan per ring and 1.25
// new bullets a frame each, each bullet living 13.5 s, so about 1,012 a ring at once; they
// circle near their emitter, so none leaves the field early. The ship cannot die.
void capacity(benchmark::State& state, int rings) {
    Battle battle;
    if (!battle.build({}, {})) {
        state.SkipWithError("the battle could not be built (pictures or save file missing)");
        return;
    }
    GameScene* scene = battle.scene;
    GameScene::setInvincible(true);
    scene->run.notStarted = false;
    scene->schedule([scene](float dt) { scene->moveObject(dt); }, 0.0f, "moveObject");
    scene->schedule([scene](float dt) { scene->shootBullets(dt); }, 0.0f, "shootBullets");
    // The emitters stand on a grid over the field, five to a row at 20,000 bullets and ten at
    // 100,000, each fan turned a little further than the one before.
    const int perRow = rings <= 20 ? 5 : 10;
    const float across = 1000.0f / static_cast<float>(perRow - 1);
    const int rowsOf = (rings + perRow - 1) / perRow;
    const float up = rowsOf > 1 ? 1700.0f / static_cast<float>(rowsOf - 1) : 0.0f;
    for (int i = 0; i < rings; ++i) {
        auto ring = std::make_unique<Shooter_NWay>();
        ring->scene = scene;
        ring->position =
            rings <= 20
                ? eng::Vec2(150 + static_cast<float>(i % 5) * 235, 900 + static_cast<float>(i / 5) * 300)
                : eng::Vec2(120 + static_cast<float>(i % perRow) * across, 250 + static_cast<float>(i / perRow) * up);
        ring->angle = static_cast<float>(i) / static_cast<float>(rings);
        ring->spread = 0.8f;
        ring->count = 5;
        ring->interval = 4;
        ring->counter = i % 4;
        ring->speed = 2;
        ring->bulletAngleSpeed = 0.005f;
        scene->field.shooters.push_back(std::move(ring));
    }
    eng::NullRenderer walker;
    eng::Director& director = eng::Director::instance();
    director.setRenderer(&walker);
    for (int frame = 0; frame < 15 * 60; ++frame) director.stepFrame();  // past the first bullets' end
    double live = 0;
    for (auto _ : state) {
        director.stepFrame();
        live += static_cast<double>(scene->field.bullets.size());
    }
    director.setRenderer(nullptr);
    GameScene::setInvincible(false);
    state.counters["bullets"] = benchmark::Counter(live, benchmark::Counter::kAvgIterations);
    state.counters["peak_rss_mb"] = peakResidentMegabytes();
}

void BM_Capacity20k(benchmark::State& state) { capacity(state, 20); }
BENCHMARK(BM_Capacity20k)->Unit(benchmark::kMicrosecond);

// The same at 100,000 bullets; the process's peak memory is taken right after it (the
// benchmarks before it are smaller, so the peak is this battle's).
void BM_Capacity100k(benchmark::State& state) { capacity(state, 100); }
BENCHMARK(BM_Capacity100k)->Unit(benchmark::kMicrosecond);

}  // namespace
