#include "battle/enemies/Shooter_Rain.h"

void Shooter_Rain::shootBullet() {}

