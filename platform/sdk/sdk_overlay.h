#pragma once
// The SDK stand-ins' own screen parts, built at run time as UI objects on one top canvas that
// draws over the game and survives scene loads: the banner strip, the test-ad screen and the
// mediation debugger. Built in the current World on first use; everything starts hidden.
// Main thread only.
#include <string>

namespace ss {

class MediationDebugger;
class Object;
class TestAdScreen;

class SdkOverlay {
 public:
    static constexpr const char* kRootName = "SdkOverlay";
    static constexpr int kSortOrder = 30000;  // above every canvas of the game

    static Object& Banner();
    static TestAdScreen& AdScreen();
    static MediationDebugger& Debugger();
    // Whether the overlay has been built in the current World.
    static bool Built();

    static void Reset();
};

}  // namespace ss
