#include "battle/enemies/Shooter_Overtaking.h"

void Shooter_Overtaking::shootBullet() {}

