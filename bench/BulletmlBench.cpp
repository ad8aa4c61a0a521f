#include "bench/BulletField.h"

// The library's tinyxml parser header leans on its base's header coming first.
#include <bulletml/bulletmlparser.h>
#include <bulletml/bulletmlparser-tinyxml.h>
#include <bulletml/bulletmlrunner.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

// The battle's bullet motion driven by the scripted-bullet library other games of this kind use:
// one runner per bullet, each running a script whose sequence steps add the bullet's turning
// rate to its heading and its acceleration to its speed every frame, while the bullet steps
// along its heading as ours do. The field and the collision arithmetic are those of the bare
// loop, so the three loops differ only in what drives the motion.
namespace {

constexpr double kDegreesPerTurn = 360;
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180;

// The script's headings are degrees clockwise from straight up; ours are turns clockwise from +x.
double scriptHeading(float turns) { return 90 + turns * kDegreesPerTurn; }

// One step of 1.8 degrees (0.005 turns) and of no speed-up per frame, for ten minutes at a time,
// over and over: the circling bullets of the field. Sequence steps are the script's "per frame".
constexpr const char* kScript = R"(<?xml version="1.0" ?>
<bulletml type="vertical" xmlns="http://www.asahi-net.or.jp/~cs8k-cyu/bulletml">
<action label="top">
  <repeat><times>1000</times>
  <action>
    <changeDirection><direction type="sequence">1.8</direction><term>36000</term></changeDirection>
    <changeSpeed><speed type="sequence">0</speed><term>36000</term></changeSpeed>
    <wait>36000</wait>
  </action>
  </repeat>
</action>
</bulletml>
)";

int turnNow = 0;  // the frame every runner reads as its turn

class ScriptedBullet : public BulletMLRunner {
public:
    double x, y;        // where it is; y grows upwards as on our field
    double direction;   // degrees clockwise from straight up
    double speed;       // pixels per frame
    bool vanished = false;

    ScriptedBullet(BulletMLParser* script, const BulletField::Body& body)
        : BulletMLRunner(script), x(body.x), y(body.y), direction(scriptHeading(body.angle)), speed(body.speed) {}

    // the script's questions and commands
    double getBulletDirection() override { return direction; }
    double getAimDirection() override {
        return std::atan2(BulletField::kShipX - x, BulletField::kShipY - y) / kRadiansPerDegree;
    }
    double getBulletSpeed() override { return speed; }
    double getDefaultSpeed() override { return 1; }
    double getRank() override { return 0.5; }
    void createSimpleBullet(double, double) override {}
    void createBullet(BulletMLState* state, double, double) override { delete state; }
    int getTurn() override { return turnNow; }
    void doVanish() override { vanished = true; }
    void doChangeDirection(double to) override { direction = to; }
    void doChangeSpeed(double to) override { speed = to; }

    // one step along the heading
    void step() {
        const double radians = direction * kRadiansPerDegree;
        x += speed * std::sin(radians);
        y += speed * std::cos(radians);
    }
};

// The script is read from a file: the library's parser takes nothing else.
std::unique_ptr<BulletMLParser> loadScript() {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("zelbrin-bulletml-" + std::to_string(::getpid()) + ".xml");
    if (std::FILE* out = std::fopen(file.c_str(), "w")) {
        std::fputs(kScript, out);
        std::fclose(out);
    } else {
        return nullptr;
    }
    auto parser = std::make_unique<BulletMLParserTinyXML>(file.c_str());
    parser->build();
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    return parser;
}

void BM_BulletmlFrame(benchmark::State& state) {
    BulletField field;
    std::unique_ptr<BulletMLParser> script = loadScript();
    if (!script) {
        state.SkipWithError("the script could not be written");
        return;
    }
    std::vector<std::unique_ptr<ScriptedBullet>> bullets;
    for (const BulletField::Body& b : field.bullets)
        bullets.push_back(std::make_unique<ScriptedBullet>(script.get(), b));
    std::vector<float> wx, wy, wr;
    for (const BulletField::Body& w : field.weapons)
        wx.push_back(w.x), wy.push_back(w.y), wr.push_back(BulletField::kWeaponRadius);
    turnNow = 0;
    int64_t hits = 0;
    for (auto _ : state) {
        for (auto& b : bullets) {
            b->run();
            b->step();
        }
        ++turnNow;
        if (turnNow % 3 != 0) continue;
        for (auto& b : bullets)
            hits += BulletField::collide(static_cast<float>(b->x), static_cast<float>(b->y), BulletField::kBulletOuter,
                                         BulletField::kBulletHit, wx, wy, wr);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(hits);
    if (hits != 0) state.SkipWithError("the field is meant to miss everything");
    for (auto& b : bullets)
        if (b->vanished || b->isEnd()) state.SkipWithError("a script ended early");
    // The script turns the bullets as ours turn: the step of frame t (from 0) flies the start
    // heading plus t times 1.8 degrees.
    const double expected = scriptHeading(field.bullets[0].angle) + 1.8 * (turnNow - 1);
    if (std::abs(bullets[0]->direction - expected) > 1e-6 * turnNow + 1e-6)
        state.SkipWithError("the script turned wrongly");
    state.counters["ns_per_bullet_frame"] =
        benchmark::Counter(static_cast<double>(bullets.size()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BulletmlFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
