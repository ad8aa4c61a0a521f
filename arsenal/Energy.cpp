#include "arsenal/Energy.h"

#include "engine/Ref.h"

Energy* Energy::create(int kind, GameScene*) {
    Energy* energy = eng::createAutoreleased<Energy>();
    if (energy) energy->type = kind;
    return energy;
}

// Out of line, so that the class's type information lives in this one file.
Energy::~Energy() = default;
