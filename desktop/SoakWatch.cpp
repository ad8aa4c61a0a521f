/*
 * Watches a long run for leaked objects and for a standstill. After each frame afterFrame notes
 * scene changes and, once a new scene has settled, checkSettled takes a census of live objects:
 * leftovers of other scenes fail at once, while objects of no scene fail after repeated growth in
 * checkGrowth. watchProgress separately counts frames in which nothing advanced. The first failure
 * is kept and ends further watching, and addToReport writes the outcome with the checks made.
 */
#include "desktop/SoakWatch.h"

#include "app/GameEvents.h"
#include "battle/GameScene.h"
#include "battle/enemies/Boss.h"
#include "desktop/RunRecorder.h"
#include "desktop/RunReport.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/EventListener.h"
#include "engine/Font.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/Texture.h"
#include "engine/TransitionScene.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>
#include <utility>

namespace {

// The buffer comes from malloc, hence std::free as the deleter; the mangled name serves as
// fallback.
std::string demangled(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

// The scene a node hangs in, or null for a node in no scene.
const eng::Scene* sceneOf(const eng::Node* node) {
    while (node->getParent()) node = node->getParent();
    // The loop ends at the topmost ancestor. If that is not a scene, the node belongs to a
    // detached tree and the cast gives null.
    return dynamic_cast<const eng::Scene*>(node);
}

// Whom an object belongs to: a node through its parents, an action through the node it runs
// on, a listener through the node it serves. `owned` is false for an object of no node.
const eng::Scene* ownerOf(const eng::Ref& object, bool& owned) {
    const eng::Node* node = dynamic_cast<const eng::Node*>(&object);
    // For an action the original target is preferred, and the current target is used when there is
    // none.
    if (!node)
        if (auto* action = dynamic_cast<const eng::Action*>(&object))
            node = action->getOriginalTarget() ? action->getOriginalTarget() : action->getTarget();
    if (!node)
        if (auto* listener = dynamic_cast<const eng::EventListener*>(&object)) node = listener->getAssociatedNode();
    // A null scene alone is ambiguous: a detached node gives null with `owned` true, an object
    // tied to no node gives null with `owned` false.
    owned = node != nullptr;
    return node ? sceneOf(node) : nullptr;
}

// "3 Bullet, 2 eng::Sprite, …": the most numerous kinds first.
std::string kindList(const std::map<std::string, int>& kinds, std::size_t most = 8) {
    std::vector<std::pair<int, std::string>> sorted;
    for (const auto& [kind, n] : kinds)
        if (n > 0) sorted.emplace_back(n, kind);
    // Equal counts are ordered by name, so the same census gives the same text: Boss 5, Sprite 3
    // and Bullet 3 become "5 Boss, 3 Bullet, 3 Sprite".
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::string out;
    for (std::size_t i = 0; i < sorted.size() && i < most; ++i)
        out += (i ? ", " : "") + std::to_string(sorted[i].first) + " " + sorted[i].second;
    if (sorted.size() > most) out += ", …";
    return out;
}

}  // namespace

// A limit of zero or less selects the default. The census is switched on here and off in the
// destructor, so it runs for the life of this object.
SoakWatch::SoakWatch(int64_t stallFrames) : stallLimit_(stallFrames > 0 ? stallFrames : kStallFrames) {
    eng::Ref::setCensus(true);
}

SoakWatch::~SoakWatch() { eng::Ref::setCensus(false); }

// ---------------------------------------------------------------- the frame loop

void SoakWatch::afterFrame(int64_t frame) {
    // After a failure the counters and checks stay as they were in the failing frame.
    if (!failure_.empty()) return;
    lastFrame_ = frame;
    peakLive_ = std::max(peakLive_, eng::Ref::liveObjects());

    eng::Director& director = eng::Director::instance();
    const eng::Scene* running = director.getRunningScene();
    const bool sliding = dynamic_cast<const eng::TransitionScene*>(running) != nullptr;
    // The old pointer is compared, not followed, so it does not matter whether that scene still
    // exists. A slide counts as two changes when first the transition and then its incoming scene
    // becomes the running one.
    if (running != lastRunning_) {
        lastRunning_ = running;
        ++sceneChanges_;
        // Zero means that no check is pending. During a slide the old scene may still be alive, so
        // the wait starts when the scene after it takes over; a further change starts the wait
        // again.
        settleAt_ = sliding ? 0 : frame + kSettleFrames;
    }
    // If another scene is already queued when the time comes, the check stays pending. Clearing
    // settleAt_ first gives one check per arrival.
    if (settleAt_ && frame >= settleAt_ && !sliding && !director.getNextScene()) {
        settleAt_ = 0;
        checkSettled(frame);
    }
    if (failure_.empty()) watchProgress(frame);
}

// ---------------------------------------------------------------- checks

SoakWatch::Census SoakWatch::takeCensus(const eng::Scene* running) {
    // Sorts the listed objects into those of the running scene, which are skipped, those of
    // another scene, which linger, and those in no scene, which are counted as unowned after
    // leaving out the caches.
    Census c;
    eng::Ref::forEachListed([&](const eng::Ref& object) {
        bool owned = false;
        const eng::Scene* owner = ownerOf(object, owned);
        // `owned` matters when no scene runs: an object of no node also has a null owner and would
        // otherwise pass as belonging to the running scene.
        if (owner == running && owned) return;
        if (owner) {
            ++c.ofOtherScenes;
            ++c.lingering[demangled(typeid(object))];
            return;
        }
        // Pictures and faces stay cached for the next scene on purpose.
        if (dynamic_cast<const eng::Texture*>(&object) || dynamic_cast<const eng::Font*>(&object)) return;
        // Detached nodes land here too, along with objects tied to no node.
        ++c.unowned;
        ++c.unownedKinds[demangled(typeid(object))];
    });
    return c;
}

void SoakWatch::checkSettled(int64_t frame) {
    const eng::Scene* running = eng::Director::instance().getRunningScene();
    Census census = takeCensus(running);
    Check check;
    check.frame = frame;
    check.scene = RunRecorder::sceneName();
    if (GameScene* battle = RunRecorder::runningBattle()) {
        check.stage = battle->record.nowStage;
        check.boss = battle->setUp.isBossStage;
    }
    check.live = eng::Ref::liveObjects();
    check.unowned = census.unowned;
    // Stored before it is judged, so the report also shows the check that failed.
    checks_.push_back(check);

    const std::string where = check.scene + (check.stage ? " (stage " + std::to_string(check.stage) + ")" : "");
    // A single leftover is enough to fail, and the growth check is then skipped.
    if (census.ofOtherScenes > 0) {
        fail(frame, std::to_string(census.ofOtherScenes) + " objects of scenes no longer running are still alive " +
                        std::to_string(kSettleFrames) + " frames after the change to " + where + ": " +
                        kindList(census.lingering));
        return;
    }
    // Boss stages get a series of their own, so their counts are not compared with those of
    // ordinary stages. The stage number is not part of the key: ordinary stages share one series.
    checkGrowth(check.scene + (check.boss ? " boss" : ""), check, census.unownedKinds);
}

void SoakWatch::checkGrowth(const std::string& key, const Check& check, const std::map<std::string, int>& kinds) {
    Series& s = series_[key];
    if (s.high < 0) {  // the first time in this state: the baseline
        s.high = check.unowned;
        s.kindsAtStreakStart = kinds;
        return;
    }
    // A count at or below the high ends the streak but does not lower the high. With a baseline of
    // 100, a check of 104 makes the streak 1, 103 sets it back to 0, and the next count has to
    // exceed 104 to start again.
    if (check.unowned <= s.high) {
        s.streak = 0;
        s.kindsAtStreakStart = kinds;
        return;
    }
    const int64_t previousHigh = s.high;
    s.high = check.unowned;
    // Single new highs are tolerated, as a cache may still be filling; kGrowthStreak of them in a
    // row are not.
    if (++s.streak < kGrowthStreak) return;
    std::map<std::string, int> grown;
    for (const auto& [kind, n] : kinds) {
        auto before = s.kindsAtStreakStart.find(kind);
        // The gain is measured from the snapshot before the streak, not from the previous check,
        // so it covers the whole rise. A kind that went from 2 to 5 gains 3, and a new kind with 4
        // gains 4; kinds that shrank are left out.
        int gain = n - (before == s.kindsAtStreakStart.end() ? 0 : before->second);
        if (gain > 0) grown[kind] = gain;
    }
    fail(check.frame, "objects that belong to no scene grow at every start of " + key + ": " +
                          std::to_string(check.unowned) + " now, the high before was " + std::to_string(previousHigh) +
                          ", " + std::to_string(kGrowthStreak) + " new highs in a row; grown: " + kindList(grown));
}

SoakWatch::Progress SoakWatch::progressNow() {
    eng::Director& director = eng::Director::instance();
    Progress p;
    p.running = director.getRunningScene();
    p.next = director.getNextScene();
    p.events = GameEvents::events().size();
    // Outside a battle the clock and boss health keep their defaults, so there a scene change or a
    // game event is what counts as progress.
    if (GameScene* battle = RunRecorder::runningBattle()) {
        p.clock = battle->run.timeLeft;
        // One sum is enough to notice a blow to a boss, since a change in hit points changes the
        // total.
        for (const auto& boss : battle->field.bosses) p.bossHealth += boss->hp;
    }
    return p;
}

void SoakWatch::watchProgress(int64_t frame) {
    Progress now = progressNow();
    // Any difference restarts the count, whichever way the value moved.
    if (!(now == progress_)) {
        progress_ = now;
        stillFrames_ = 0;
        return;
    }
    // A pause is not exempt: a game left paused reaches the limit like a frozen one. With a limit
    // of 600, the 600th unchanged frame fails and is reported as 600 / 60 = 10 s.
    if (++stillFrames_ < stallLimit_) return;
    std::string why = "the game stopped advancing: " + std::to_string(stillFrames_ / 60) +
                      " s of game time in " + RunRecorder::sceneName();
    if (GameScene* battle = RunRecorder::runningBattle())
        why += " (stage " + std::to_string(battle->record.nowStage) + ", clock " +
               std::to_string(battle->run.timeLeft) + (battle->run.isPaused ? ", paused" : "") +
               (battle->run.topDoorOpen ? ", door open" : "") + ")";
    why += " without a scene change, a game event, a tick of the stage clock or a blow to a boss";
    // back() on an empty list is undefined, so emptiness is tested first.
    if (const GameEvent* last = GameEvents::events().empty() ? nullptr : &GameEvents::events().back())
        why += "; the last event was '" + last->name + "' in frame " + std::to_string(last->frame);
    fail(frame, why);
}

void SoakWatch::fail(int64_t frame, const std::string& why) {
    // Later calls are ignored, so the report names the first cause and not its consequences.
    if (!failure_.empty()) return;
    failedAt_ = frame;
    failure_ = "frame " + std::to_string(frame) + ": " + why;
}

// ---------------------------------------------------------------- the report

void SoakWatch::addToReport(RunReport& report) const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    auto text = [&w](const std::string& s) { w.String(s.c_str(), static_cast<rapidjson::SizeType>(s.size())); };
    w.StartObject();
    w.Key("ok");
    w.Bool(failure_.empty());
    w.Key("failure");
    // The failure text is null for a good run, so a script should read "ok" before relying on the
    // failed frame.
    if (failure_.empty()) w.Null(); else text(failure_);
    w.Key("failed_frame");
    w.Int64(failedAt_);
    w.Key("scene_changes");
    w.Int64(sceneChanges_);
    w.Key("peak_live");
    w.Int64(peakLive_);
    w.Key("live_at_end");
    // Counted when the report is made, not in the last watched frame, so it can differ from the
    // final check's figure.
    w.Int64(eng::Ref::liveObjects());
    w.Key("stall_limit_frames");
    w.Int64(stallLimit_);
    w.Key("checks");
    w.StartArray();
    for (const Check& c : checks_) {
        w.StartObject();
        w.Key("frame");
        w.Int64(c.frame);
        w.Key("scene");
        text(c.scene);
        w.Key("stage");
        w.Int(c.stage);
        w.Key("boss");
        w.Bool(c.boss);
        w.Key("live");
        w.Int64(c.live);
        w.Key("unowned");
        w.Int64(c.unowned);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    // The compact JSON is handed over as finished text, which RunReport::toJson inserts unchanged
    // under the key "soak".
    report.sections.push_back({"soak", std::string(buffer.GetString(), buffer.GetSize())});
}
