#include "battle/enemies/Shooter_Aiming.h"

void Shooter_Aiming::shootBullet() {}

