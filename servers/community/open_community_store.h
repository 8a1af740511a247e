#pragma once
// The community store the server's options ask for: SQLite in --data DIR or at --db sqlite:PATH,
// PostgreSQL at --db postgresql://... (or SOMERSAULT_DB). Null with the reason when it cannot be
// opened: a bad target, a database that stayed away, a schema newer than this build.
#include <memory>
#include <string>

#include "servers/common/server_options.h"
#include "servers/community/community_store.h"

namespace ss::server {

std::unique_ptr<CommunityStore> OpenCommunityStore(const ServerOptions& options, std::string& error);

}  // namespace ss::server
