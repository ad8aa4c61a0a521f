#include "battle/enemies/Shooter_NWay.h"

void Shooter_NWay::shootBullet() {}

