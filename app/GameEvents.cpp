/*
 * Keeps a process-wide, time-ordered list of what happened in a run. Plain events pass through a
 * name check, while scene changes are appended directly with the class names of both scenes. The
 * readers search that same list, so what they return refers to live data.
 */
#include "app/GameEvents.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/TransitionScene.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

std::vector<GameEvent>& GameEvents::list() {
    // Never destroyed, like the director: a scene let go while the process ends may still record.
    static auto* events = new std::vector<GameEvent>();
    return *events;
}

void GameEvents::add(const char* name, std::optional<int> detail) {
    if (!name || !*name) {
        ENG_LOG("GameEvents: an event without a name; not recorded");
        return;
    }
    // With no frame finished yet the count is 0, so the event is stored under frame 1.
    list().push_back(GameEvent{name, eng::Director::instance().getTotalFrames() + 1, detail, {}, {}});
}

void GameEvents::record(const char* name) { add(name, std::nullopt); }

void GameEvents::record(const char* name, int detail) { add(name, detail); }

void GameEvents::recordSceneChange(eng::Scene* in, eng::Scene* out) {
    list().push_back(GameEvent{kSceneReplaced, eng::Director::instance().getTotalFrames() + 1, std::nullopt,
                               sceneName(in), sceneName(out)});
}

std::string GameEvents::sceneName(eng::Scene* scene) {
    // A transition is itself a scene, so it is swapped for its incoming scene first; otherwise the
    // record would name the transition's own class.
    if (auto* transition = dynamic_cast<eng::TransitionScene*>(scene))
        if (transition->getInScene()) scene = transition->getInScene();
    if (!scene) return "";
    // Scenes are often plain containers, so the first child's class tells them apart: the boot
    // scene gives "SplashScene". An empty scene gives its own class.
    const eng::Node* shown = scene->getChildren().empty() ? scene : scene->getChildren().front();
    int status = 0;
    // The demangler allocates its result with malloc, hence the release through free.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(*shown).name(), nullptr, nullptr, &status),
                                               std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(typeid(*shown).name());
}

void GameEvents::clear() { list().clear(); }

const std::vector<GameEvent>& GameEvents::events() { return list(); }

int GameEvents::count(const std::string& name) {
    int n = 0;
    for (const GameEvent& event : list())
        if (event.name == name) ++n;
    return n;
}

// The pointer leads into the vector, so a later record or clear may leave it dangling; copy the
// event to keep it.
const GameEvent* GameEvents::first(const std::string& name) {
    for (const GameEvent& event : list())
        if (event.name == name) return &event;
    return nullptr;
}

const GameEvent* GameEvents::last(const std::string& name) {
    const auto& events = list();
    for (auto it = events.rbegin(); it != events.rend(); ++it)
        if (it->name == name) return &*it;
    return nullptr;
}
