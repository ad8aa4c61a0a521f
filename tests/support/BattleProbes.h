#pragma once

#include "arsenal/Energy.h"
#include "battle/GameScene.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

#include <string>
#include <vector>

namespace test {

// The weapon objects of one kind now on the battle's field, in list order.
inline std::vector<Energy*> energiesOfKind(const GameScene& battle, int kind) {
    std::vector<Energy*> found;
    for (const auto& e : battle.field.energies)
        if (e->getType() == kind) found.push_back(e.get());
    return found;
}

// A sprite showing the picture of that file name (its texture's key ends with it).
inline bool shows(const eng::Node* node, const std::string& picture) {
    auto* sprite = dynamic_cast<const eng::Sprite*>(node);
    if (!sprite || !sprite->getTexture()) return false;
    const std::string& key = sprite->getTexture()->getKey();
    return key.size() >= picture.size() && key.compare(key.size() - picture.size(), picture.size(), picture) == 0;
}

}  // namespace test
