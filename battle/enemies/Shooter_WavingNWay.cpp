#include "battle/enemies/Shooter_WavingNWay.h"

void Shooter_WavingNWay::shootBullet() {}

