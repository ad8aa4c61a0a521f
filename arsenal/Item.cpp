#include "arsenal/Item.h"

#include "engine/CallFunc.h"
#include "engine/Ease.h"
#include "engine/ScaleTo.h"
#include "engine/Sequence.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr float kPopInSeconds = 0.6f;  // an item cannot be taken while it swells in
}

Item* Item::create(int kind) {
    char file[32];
    std::snprintf(file, sizeof file, "icon_%d.png", kind);
    auto* item = new Item();
    if (!item->initWithFile(file, kind)) {
        item->release();
        return nullptr;
    }
    item->autorelease();
    return item;
}

bool Item::initWithFile(const std::string& file, int kind) {
    if (!eng::Sprite::initWithFile(file)) return false;
    type = kind;
    const eng::Size size = getContentSize();
    radius = std::min(size.width, size.height) * 0.5f;
    return true;
}

void Item::initState(eng::Vec2 at) {
    setPosition(at);
    gettable = false;
    Large_item();
}

void Item::Large_item() {
    setScale(0);
    runAction(eng::Sequence::create(eng::Ease::backOut(eng::ScaleTo::create(kPopInSeconds, 1)),
                                    eng::CallFunc::create([this] { change_get_state(); })));
}

// Out of line, so that the class's type information lives in this one file.
Item::~Item() = default;
