#include "servers/common/pg_health.h"

namespace ss::server {

bool PgHealth::Check(std::string* why) {
    std::lock_guard lock(mutex_);
    // Twice: a link the server dropped while idle (it restarted) only shows when used, and the
    // database may well be back already.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!conn_.Healthy() && !conn_.Connect(why)) return false;
        if (conn_.Run("SELECT 1").Ok()) return true;
        if (why) *why = conn_.LastError();
        if (conn_.Healthy()) return false;
    }
    return false;
}

}  // namespace ss::server
