#pragma once
// The service's admin command, run beside (or without) the server on the same data directory:
//   somersault-community-server admin [--data DIR | --db TARGET] weather N        the weather value (0 sunny,
//                                                                   1 rainy, 2 snowy, 3 night)
//   somersault-community-server admin [--data DIR | --db TARGET] opponents N      the opponent switch
//   somersault-community-server admin [--data DIR | --db TARGET] startup TEXT VERSION LINK
//   somersault-community-server admin [--data DIR | --db TARGET] startup --clear
//   somersault-community-server admin [--data DIR | --db TARGET] message PLAYER TEXT [VERSION]
//   somersault-community-server admin [--data DIR | --db TARGET] contacts [N]     the latest contact messages
//   somersault-community-server admin [--data DIR | --db TARGET] players [N]      the latest players
// TARGET is sqlite:PATH or postgresql://...; with neither flag the environment's SOMERSAULT_DB,
// else --data . (as the server reads them). PLAYER is a name, or #ID. Texts travel inside the game's one-line
// answers, so a comma or a control character is refused; a link must be http:// or https://. Quiet on
// success, except for the listings. Exit status: 0 done, 1 the data could not be read or written, 2 bad
// usage.
#include <cstdio>

namespace ss::server {

class AdminCommand {
 public:
    // argv[0] is "admin".
    static int Main(int argc, char** argv, std::FILE* out = stdout, std::FILE* err = stderr);
};

}  // namespace ss::server
