#include "app/GameEvents.h"

#include "engine/Director.h"
#include "engine/Log.h"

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
    list().push_back(GameEvent{name, eng::Director::instance().getTotalFrames() + 1, detail});
}

void GameEvents::record(const char* name) { add(name, std::nullopt); }

void GameEvents::record(const char* name, int detail) { add(name, detail); }

void GameEvents::clear() { list().clear(); }

const std::vector<GameEvent>& GameEvents::events() { return list(); }

int GameEvents::count(const std::string& name) {
    int n = 0;
    for (const GameEvent& event : list())
        if (event.name == name) ++n;
    return n;
}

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
