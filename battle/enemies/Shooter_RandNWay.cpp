#include "battle/enemies/Shooter_RandNWay.h"

void Shooter_RandNWay::shootBullet() {}

