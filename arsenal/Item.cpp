#include "arsenal/Item.h"

#include <cstdio>

Item* Item::create(int kind) {
    char file[32];
    std::snprintf(file, sizeof file, "icon_%d.png", kind);
    auto* item = new Item();
    if (!item->initWithFile(file)) {
        item->release();
        return nullptr;
    }
    item->type = kind;
    item->autorelease();
    return item;
}

// Out of line, so that the class's type information lives in this one file.
Item::~Item() = default;
