#pragma once
namespace ss {
// The whole program: flags, then a window or the headless runner. Returns the exit status.
int RunApp(int argc, char** argv);
}  // namespace ss
