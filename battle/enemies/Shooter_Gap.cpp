#include "battle/enemies/Shooter_Gap.h"

void Shooter_Gap::shootBullet() {}

