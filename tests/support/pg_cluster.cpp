#include "tests/support/pg_cluster.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "servers/common/pg_connection.h"

namespace ss::test {

namespace {

std::string ScriptPath() { return std::string(SS_SOURCE_DIR) + "/scripts/pg-cluster"; }

std::string Quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string MakeStateDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/somersault-pgtest.XXXXXX";
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

}  // namespace

PgCluster& PgCluster::Shared() {
    // Destroyed at exit, which stops a cluster started here.
    static std::unique_ptr<PgCluster> shared = []() -> std::unique_ptr<PgCluster> {
        if (const char* url = std::getenv("SS_PG_URL"); url && *url) {
            std::unique_ptr<PgCluster> c(new PgCluster());
            c->url_ = url;
            return c;
        }
        if (const char* state = std::getenv("SS_PG_STATE"); state && *state) {
            std::unique_ptr<PgCluster> c(new PgCluster());
            c->state_ = state;
            if (!c->ReadUrl())
                c->error_ = "no PostgreSQL cluster in " + c->state_ + " (did the PgClusterStart test fail?)";
            return c;
        }
        return StartOwn();
    }();
    return *shared;
}

std::unique_ptr<PgCluster> PgCluster::StartOwn() {
    std::unique_ptr<PgCluster> c(new PgCluster());
    c->state_ = MakeStateDir();
    if (c->state_.empty()) {
        c->error_ = "cannot make a temporary directory for PostgreSQL";
        return c;
    }
    c->owned_ = true;
    std::string output;
    if (!c->Script("start " + Quoted(c->state_) + " --owner " + std::to_string(getpid()), &output)) {
        c->error_ = "PostgreSQL did not start: " + output;
        return c;
    }
    if (!c->ReadUrl()) c->error_ = "scripts/pg-cluster left no URL in " + c->state_;
    return c;
}

PgCluster::~PgCluster() {
    if (!owned_) return;
    std::string ignored;
    Script("stop " + Quoted(state_), &ignored);
    std::remove(state_.c_str());
}

std::string PgCluster::UrlOf(const std::string& database) const {
    // postgresql://user:password@host:port/database?options
    const size_t hostStart = url_.find("://");
    const size_t pathStart = url_.find('/', hostStart == std::string::npos ? 0 : hostStart + 3);
    const size_t query = url_.find('?');
    const std::string head =
        url_.substr(0, pathStart == std::string::npos ? std::min(query, url_.size()) : pathStart);
    const std::string tail = query == std::string::npos ? "" : url_.substr(query);
    return head + "/" + database + tail;
}

bool PgCluster::Halt(std::string* why, const char* mode) {
    if (!owned_) {
        *why = "only a cluster of the test's own may be halted";
        return false;
    }
    return Script("halt " + Quoted(state_) + " " + mode, why);
}

bool PgCluster::Resume(std::string* why) {
    if (!owned_) {
        *why = "only a cluster of the test's own may be resumed";
        return false;
    }
    return Script("resume " + Quoted(state_), why);
}

bool PgCluster::Script(const std::string& args, std::string* output) const {
    const std::string command = Quoted(ScriptPath()) + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        *output = "cannot run " + ScriptPath();
        return false;
    }
    output->clear();
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output->append(buffer, n);
    return pclose(pipe) == 0;
}

bool PgCluster::ReadUrl() {
    std::ifstream in(state_ + "/url");
    std::getline(in, url_);
    return !url_.empty();
}

PgTestDatabase::PgTestDatabase(PgCluster& cluster) : cluster_(cluster) {
    if (!cluster_.Ok()) {
        error_ = cluster_.Error();
        return;
    }
    static std::atomic<int> counter{0};
    name_ = "test_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    url_ = cluster_.UrlOf(name_);
    server::PgConnection admin(cluster_.Url());
    std::string why;
    if (!admin.Connect(&why)) {
        error_ = "cannot reach PostgreSQL at the test cluster: " + why;
        return;
    }
    if (!admin.Run("CREATE DATABASE " + name_ + " TEMPLATE template0").Ok())
        error_ = "cannot create the test database: " + admin.LastError();
}

PgTestDatabase::~PgTestDatabase() {
    if (name_.empty() || !cluster_.Ok()) return;
    server::PgConnection admin(cluster_.Url());
    std::string why;
    if (admin.Connect(&why)) admin.Run("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
}

}  // namespace ss::test
