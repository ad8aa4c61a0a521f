#pragma once



// What the engine calls at launch and when the application leaves or re-enters the foreground.
class AppDelegate {
public:
    // lifecycle
    bool applicationDidFinishLaunching();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
};


