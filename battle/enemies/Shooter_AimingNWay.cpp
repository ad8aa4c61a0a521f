#include "battle/enemies/Shooter_AimingNWay.h"

void Shooter_AimingNWay::shootBullet() {}

