#pragma once
// The community service's caps and rates, from the server's --config settings (keys as below)
// with these defaults.
#include <string>

#include "servers/common/server_options.h"

namespace ss::server {

struct CommunityLimits {
    int maxNameLength = 24;  // characters (bytes of UTF-8 count as they come)
    int maxWordLength = 24;  // a search word
    int listLimit = 100;     // records in one list answer
    int latestCount = 20;    // the latest players
    int searchLimit = 20;    // people found by one search
    int maxLookup = 100;     // names or ids in one name lookup
    int maxPendingRequests = 100;
    int maxFriends = 500;
    int maxMailLength = 254;
    int maxSubjectLength = 2000;
    int minSecretLength = 16;
    int maxSecretLength = 128;
    double ratePerMinute = 600;  // per client address; 0 turns the limit off
    double rateBurst = 60;
    std::string startupPassword;  // when set, the start-up message asks for it

    static CommunityLimits FromOptions(const ServerOptions& options);
};

}  // namespace ss::server
