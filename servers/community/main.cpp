// somersault-community-server: the game's community service (accounts, friends, messages,
// weather) on cpp-httplib with SQLite or PostgreSQL, or its admin command.
#include <memory>
#include <string>

#include "servers/common/http_app.h"
#include "servers/community/admin_command.h"
#include "servers/community/community_service.h"
#include "servers/community/open_community_store.h"

namespace {
constexpr int kDefaultPort = 8432;
}

int main(int argc, char** argv) {
    using namespace ss::server;
    // The shifted arguments make "admin" the command's argv[0], so its own arguments begin at
    // index 1.
    if (argc > 1 && std::string(argv[1]) == "admin") return AdminCommand::Main(argc - 1, argv + 1);
    // Both pointers live outside the setup callback because the readiness check reads store after
    // that callback has returned. The service is declared last, so it is destroyed before the
    // store it was built on.
    std::unique_ptr<CommunityStore> store;
    std::unique_ptr<CommunityService> service;
    return ServeMain(argc, argv, "somersault-community-server", kDefaultPort,
                     [&](HttpApp& app, const ServerOptions& options, std::string& error) {
                         store = OpenCommunityStore(options, error);
                         // Stops before the service would dereference a null store; the reason is
                         // already in error.
                         if (!store) return false;
                         service = std::make_unique<CommunityService>(*store,
                                                                      CommunityLimits::FromOptions(options));
                         service->Install(app.Server());
                         app.SetReadiness([&store] { return store->Ready(); });
                         return true;
                     });
}
