#include "battle/enemies/Shooter_Guided.h"

void Shooter_Guided::shootBullet() {
    // The homing shot goes here: a kind-3 bullet near the ship (mode 1) or anywhere on the field
    // (mode 0), once every `interval` frames.
}
