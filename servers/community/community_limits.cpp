/*
 * Builds the community service's limits from the server options, starting from the struct's
 * defaults and passing each current value as the fallback for its key.
 */
#include "servers/community/community_limits.h"

namespace ss::server {

CommunityLimits CommunityLimits::FromOptions(const ServerOptions& o) {
    CommunityLimits l;
    l.maxNameLength = o.Int("maxNameLength", l.maxNameLength);
    l.maxWordLength = o.Int("maxWordLength", l.maxWordLength);
    l.listLimit = o.Int("listLimit", l.listLimit);
    l.latestCount = o.Int("latestCount", l.latestCount);
    l.searchLimit = o.Int("searchLimit", l.searchLimit);
    l.maxLookup = o.Int("maxLookup", l.maxLookup);
    l.maxPendingRequests = o.Int("maxPendingRequests", l.maxPendingRequests);
    l.maxFriends = o.Int("maxFriends", l.maxFriends);
    l.maxMailLength = o.Int("maxMailLength", l.maxMailLength);
    l.maxSubjectLength = o.Int("maxSubjectLength", l.maxSubjectLength);
    l.ratePerMinute = o.Number("ratePerMinute", l.ratePerMinute);
    l.rateBurst = o.Number("rateBurst", l.rateBurst);
    // A value that is not a string is ignored, which leaves the password empty and the start-up
    // message open to anyone.
    auto it = o.settings.find("startupPassword");
    if (it != o.settings.end() && it->is_string()) l.startupPassword = it->get<std::string>();
    // minSecretLength and maxSecretLength are not read from the options, so they stay at 16 and
    // 128.
    return l;
}

}  // namespace ss::server
