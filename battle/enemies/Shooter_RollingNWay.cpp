#include "battle/enemies/Shooter_RollingNWay.h"

void Shooter_RollingNWay::shootBullet() {}

