#include "app/AppDelegate.h"

namespace game {

bool AppDelegate::applicationDidFinishLaunching() { return true; }

void AppDelegate::applicationDidEnterBackground() {}

void AppDelegate::applicationWillEnterForeground() {}

}  // namespace game
