#pragma once

namespace eng {
class Scene;
}  // namespace eng

// A scene holding one new battle, of the stage the save file names: what the title and the
// game-over layer go into, without knowing how the battle is built. Never null; the scene is
// empty (and a log line says why) when the battle could not be built.
eng::Scene* newBattleScene();
