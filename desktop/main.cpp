#include "app/AppDelegate.h"

#include <cstdio>

int main() {
    AppDelegate app;
    if (!app.applicationDidFinishLaunching()) return 1;
    std::printf("zelbrin: booted\n");
    return 0;
}
