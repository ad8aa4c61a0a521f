#include "battle/enemies/Shooter_Stop.h"

void Shooter_Stop::shootBullet() {}

