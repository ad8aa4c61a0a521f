#include "battle/enemies/Shooter_Bent.h"

void Shooter_Bent::shootBullet() {}

