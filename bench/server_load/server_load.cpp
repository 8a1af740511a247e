// The server figures: both servers as separate processes on loopback, one and two instances on
// one database, SQLite against PostgreSQL, driven by wrk through every instance at once. Besides
// requests per second and p99 latency it checks what the load did: every acknowledged upload and
// contact message stored exactly once, every friend action applied once however the two
// instances raced, and what a restart of the database under load costs.
//
//   build/release/somersault_server_load [--seconds S] [--threads T] [--skip-restart]
//                                        [--only recording|community|restart] [--out FILE]
//
// Run by scripts/server-load (which builds the release tree first). Prints Markdown tables; exits
// 1 when a check fails, 2 on bad usage.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/server_load/child_process.h"
#include "bench/server_load/wrk_run.h"
#include "protocol/community_answer.h"
#include "servers/common/pg_connection.h"
#include "servers/common/server_options.h"
#include "servers/community/open_community_store.h"
#include "servers/recording/open_recording_store.h"

namespace ss::load {
namespace {

namespace fs = std::filesystem;
using server::ServerOptions;
using Clock = std::chrono::steady_clock;

struct Settings {
    // Length of one wrk run. The friend phases take at most 3 s of it, and the restart run takes
    // three times as long, with 6 s as its minimum.
    double seconds = 5;
    int threads = 4;  // wrk threads (= connections) per instance
    bool restart = true;
    std::string only;  // "recording", "community" or "restart"; "" runs all
    // A file that gets the same Markdown as standard output; "" writes no file.
    std::string out;
};

// ---- where the data lives ----

// SQLite runs WAL with synchronous=NORMAL: a commit is not flushed to the disk, so a power cut
// may take the last ones (never the file). PostgreSQL runs durable, every commit flushed; and
// once more with synchronous_commit=off, the same promise as SQLite's, for a like-for-like look.
enum class Backend { Sqlite, Postgres, PostgresAsync };
const char* Name(Backend b) {
    switch (b) {
        case Backend::Sqlite:
            return "SQLite";
        case Backend::Postgres:
            return "PostgreSQL";
        case Backend::PostgresAsync:
            return "PostgreSQL, synchronous_commit=off";
    }
    return "";
}
// The short form goes into the run labels, and through them into file names, so it has no spaces
// or commas, unlike Name.
const char* Tag(Backend b) {
    return b == Backend::Sqlite ? "sqlite" : b == Backend::Postgres ? "pg" : "pgasync";
}

// A throwaway PostgreSQL cluster with its durability on, as a deployment runs it.
class Cluster {
 public:
    // state_ is set before the script runs, so the destructor asks for a stop even when the start
    // failed half way. The script leaves the connection URL as the first line of the file `url` in
    // the state directory.
    bool Start(const fs::path& state, std::string& error) {
        state_ = state;
        std::string output;
        if (!ChildProcess::Capture(
                {Script(), "start", state.string(), "-c", "fsync=on", "-c", "full_page_writes=on", "-c",
                 "shared_buffers=128MB", "-c", "max_connections=300"},
                output)) {
            error = "PostgreSQL did not start (see scripts/pg-cluster)";
            return false;
        }
        std::ifstream in(state / "url");
        std::getline(in, url_);
        return !url_.empty();
    }
    ~Cluster() {
        std::string ignored;
        if (!state_.empty()) ChildProcess::Capture({Script(), "stop", state_.string()}, ignored);
    }
    // A fresh database on it (names are ours: letters, digits and '_').
    std::string NewDatabase(const std::string& name, bool durable) {
        // Connects through the cluster's own URL, since the new database can't be connected to
        // before it exists. Any failure comes back as "".
        server::PgConnection admin(url_);
        std::string why;
        if (!admin.Connect(&why) || !admin.Run("CREATE DATABASE " + name).Ok()) return "";
        // The setting belongs to the database, so it applies to sessions opened afterwards. It
        // therefore has to be made before a server connects.
        if (!durable && !admin.Run("ALTER DATABASE " + name + " SET synchronous_commit = off").Ok())
            return "";
        // Replaces what follows the last '/' of the cluster's URL: one ending in "/x" comes back
        // ending in "/rec_1_2".
        return url_.substr(0, url_.rfind('/')) + "/" + name;
    }
    // Stops the postmaster the way a restart for maintenance does, and starts it again.
    bool Halt() {
        // The state directory and url_ stay as they are, so Resume brings back the same data and
        // the servers keep the URL they were started with.
        std::string ignored;
        return ChildProcess::Capture({Script(), "halt", state_.string(), "fast"}, ignored);
    }
    bool Resume() {
        std::string ignored;
        return ChildProcess::Capture({Script(), "resume", state_.string()}, ignored);
    }

 private:
    static std::string Script() { return std::string(SS_SOURCE_DIR) + "/scripts/pg-cluster"; }
    fs::path state_;
    std::string url_;
};

// ---- server processes ----

// A loopback port free a moment ago. A plain socket, bound and closed at once: a listening one
// left open (with SO_REUSEPORT, as the HTTP library sets it) would take half the connections.
int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free one, and getsockname then tells which it was. If either
    // call fails the function returns 0.
    a.sin_port = 0;
    socklen_t n = sizeof a;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

// Asks again and again, with a new client each time, until `path` answers with exactly `status`. A
// refused connection or another status just means another try 20 ms later. The deadline is checked
// between tries, so a slow answer can overrun `seconds`.
bool AwaitStatus(int port, const char* path, int status, double seconds) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < until) {
        httplib::Client c("127.0.0.1", port);
        // Zero seconds plus 200000 microseconds: a try waits at most 0.2 s to connect.
        c.set_connection_timeout(0, 200000);
        if (auto r = c.Get(path); r && r->status == status) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

struct Instance {
    // Null where only the address matters, as in the two sides of the friend runs; the Servers
    // object keeps the real process.
    std::unique_ptr<ChildProcess> process;
    int port = 0;
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port); }
};

// N instances of one server on one place, each on a port of its own.
class Servers {
 public:
    Servers(std::string program, std::vector<std::string> place, fs::path work)
        : program_(std::move(program)), place_(std::move(place)), work_(std::move(work)) {}
    ~Servers() { Stop(); }

    // Starts the instances one by one and waits up to 60 s for each to be ready before the next
    // asks FreePort, so the earlier ports are already taken by then. If one fails, the instances
    // before it stay in the list until Stop or the destructor ends them.
    bool Start(int count, const nlohmann::json& settings, std::string& error) {
        const fs::path config = work_ / "config.json";
        // The temporary stream is closed at the end of this statement, so the settings are on file
        // before a server is told to read them. All the instances share this one file.
        std::ofstream(config) << settings.dump();
        for (int i = 0; i < count; ++i) {
            Instance in;
            in.port = FreePort();
            in.process = std::make_unique<ChildProcess>();
            std::vector<std::string> args = {program_,  "--listen", "127.0.0.1:" + std::to_string(in.port),
                                             "--quiet", "--config", config.string()};
            args.insert(args.end(), place_.begin(), place_.end());
            if (!in.process->Start(args, (work_ / ("server" + std::to_string(i) + ".log")).string()) ||
                !AwaitStatus(in.port, "/readyz", 200, 60)) {
                error = program_ + " did not become ready (log in " + work_.string() + ")";
                return false;
            }
            instances_.push_back(std::move(in));
        }
        return true;
    }
    // SIGTERM to each; true when every one drained and exited 0.
    bool Stop() {
        // ChildProcess::Stop stands left of the && so that it runs for each instance, even after
        // an earlier one failed. The list is emptied afterwards, so a second call, such as the
        // destructor's, finds nothing to stop and gives true.
        bool clean = true;
        for (Instance& in : instances_) clean = in.process->Stop(SIGTERM) == 0 && clean;
        instances_.clear();
        return clean;
    }
    const std::vector<Instance>& All() const { return instances_; }

 private:
    std::string program_;
    std::vector<std::string> place_;
    fs::path work_;
    std::vector<Instance> instances_;
};

// ---- wrk through every instance at once ----

struct Load {
    // The sum over the instances, while p99Ms is the highest of theirs: 900 and 800 a second with
    // 4 ms and 6 ms give 1700 and 6 ms.
    double perSecond = 0;
    double p99Ms = 0;
    // Failures add up the socket errors and the bad statuses that wrk reported.
    long requests = 0, failures = 0;
    std::map<std::string, long> counters;
    // One path per instance, in the order of the instances; Lines reads them back once the run is
    // over.
    std::vector<std::string> ackedFiles;
    bool ok = true;
    std::string error;
};

Load Drive(const std::vector<Instance>& instances, const std::string& script, const Settings& s,
           const std::map<std::string, std::string>& environment, const fs::path& work,
           const std::string& label, double seconds = 0,
           const std::vector<std::map<std::string, std::string>>& perInstance = {}) {
    // Sized once up front, so the references taken into it below stay valid. All the runs are
    // started in the first loop and waited for in the second; waiting inside the first would load
    // the instances one after another instead of together.
    std::vector<WrkRun> runs(instances.size());
    Load load;
    for (size_t i = 0; i < instances.size(); ++i) {
        WrkRun& r = runs[i];
        r.url = instances[i].Url();
        r.script = script;
        r.threads = s.threads;
        // The default of 0 stands for the length from the command line.
        r.seconds = seconds > 0 ? seconds : s.seconds;
        r.environment = environment;
        // Instance 0 gets "a" and instance 1 gets "b", so each wrk process has a tag of its own.
        r.environment["SS_LOAD_TAG"] = std::string(1, static_cast<char>('a' + i));
        r.environment["SS_LOAD_THREADS"] = std::to_string(s.threads);
        const std::string acked = (work / (label + "-" + std::to_string(i) + ".acked")).string();
        r.environment["SS_LOAD_ACKED"] = acked;
        // Applied last, so a value for a single instance replaces a shared one of the same name.
        // The list may be shorter than the instances or empty.
        if (i < perInstance.size())
            for (const auto& [k, v] : perInstance[i]) r.environment[k] = v;
        load.ackedFiles.push_back(acked);
        if (!r.Start()) {
            load.ok = false;
            load.error = "wrk did not start (is it installed? scripts/bootstrap)";
        }
    }
    for (WrkRun& r : runs) {
        WrkResult w = r.Wait();
        if (!w.ok) {
            // One failed run marks the whole load as failed, but the loop goes on so that the
            // other runs are waited for too.
            load.ok = false;
            load.error = w.error;
            continue;
        }
        load.perSecond += w.PerSecond();
        load.p99Ms = std::max(load.p99Ms, w.p99Ms);
        load.requests += w.requests;
        load.failures += w.socketErrors + w.badStatus;
        for (const auto& [k, v] : w.counters) load.counters[k] += v;
    }
    return load;
}

std::vector<std::string> Lines(const std::vector<std::string>& files) {
    std::vector<std::string> lines;
    for (const std::string& f : files) {
        // A file that can't be opened yields no lines and raises no error.
        std::ifstream in(f);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// ---- the report ----

struct Figure {
    // Together with the backend these texts identify a request. Markdown joins figures by
    // comparing them, so the runs with one and with two instances must use the same wording.
    std::string server, request;
    Backend backend;
    int instances;
    double perSecond, p99Ms;
};

struct Check {
    std::string what;
    bool ok;
    std::string detail;
};

class Report {
 public:
    void Add(Figure f) { figures_.push_back(std::move(f)); }
    // Prints a failure at once, since the table comes only at the end of a long run. It returns
    // nothing, which lets a run leave early with `return report.Verify(...)`.
    void Verify(const std::string& what, bool ok, const std::string& detail) {
        checks_.push_back({what, ok, detail});
        if (!ok) std::fprintf(stderr, "server-load: FAILED %s: %s\n", what.c_str(), detail.c_str());
    }
    void Note(const std::string& line) { notes_.push_back(line); }
    bool AllOk() const {
        for (const Check& c : checks_)
            if (!c.ok) return false;
        return true;
    }
    std::string Markdown(const Settings& s) const {
        std::ostringstream o;
        // One buffer for the table rows; snprintf cuts a longer row short rather than writing past
        // its end.
        char line[512];
        o << "Requests per second through every instance at once (wrk, " << s.threads
          << " connections an instance, " << s.seconds << " s a run); p99 is the worse instance's.\n\n";
        o << "| server | request | store | 1 instance | p99 | 2 instances | p99 | two/one |\n";
        o << "|---|---|---|---:|---:|---:|---:|---:|\n";
        for (const Figure& one : figures_) {
            // Each row starts from a figure for one instance and looks for its partner with two. A
            // request that was measured with only one of the counts gets no row here.
            if (one.instances != 1) continue;
            for (const Figure& two : figures_) {
                if (two.instances != 2 || two.server != one.server || two.request != one.request ||
                    two.backend != one.backend)
                    continue;
                // The last column is the gain from the second instance: 1000 requests a second
                // with one and 1700 with two give 1.70. It is 0 when the first figure is 0, to
                // avoid the division.
                std::snprintf(
                    line, sizeof line, "| %s | %s | %s | %.0f | %.1f ms | %.0f | %.1f ms | %.2f |\n",
                    one.server.c_str(), one.request.c_str(), Name(one.backend), one.perSecond, one.p99Ms,
                    two.perSecond, two.p99Ms, one.perSecond > 0 ? two.perSecond / one.perSecond : 0);
                o << line;
            }
        }
        o << "\nPostgreSQL against SQLite (requests per second, same run):\n\n";
        o << "| server | request | PostgreSQL | 1 instance | 2 instances |\n|---|---|---|---:|---:|\n";
        for (const Figure& pg : figures_) {
            // The figures for one instance pick the rows, so each request appears once for each
            // PostgreSQL mode, with both instance counts side by side.
            if (pg.backend == Backend::Sqlite || pg.instances != 1) continue;
            // Index 0 holds the ratio for one instance, index 1 for two. With PostgreSQL at 900
            // and SQLite at 3000 requests a second it is 0.30; a missing SQLite figure leaves 0.
            double ratio[2] = {0, 0};
            for (int n = 1; n <= 2; ++n) {
                double p = 0, q = 0;
                for (const Figure& f : figures_) {
                    if (f.server != pg.server || f.request != pg.request || f.instances != n) continue;
                    if (f.backend == pg.backend) p = f.perSecond;
                    if (f.backend == Backend::Sqlite) q = f.perSecond;
                }
                ratio[n - 1] = q > 0 ? p / q : 0;
            }
            std::snprintf(
                line, sizeof line, "| %s | %s | %s | %.2f | %.2f |\n", pg.server.c_str(), pg.request.c_str(),
                pg.backend == Backend::Postgres ? "durable" : "synchronous_commit=off", ratio[0], ratio[1]);
            o << line;
        }
        o << "\nWhat the load did:\n\n| check | result | |\n|---|---|---|\n";
        for (const Check& c : checks_)
            o << "| " << c.what << " | " << (c.ok ? "ok" : "FAILED") << " | " << c.detail << " |\n";
        for (const std::string& n : notes_) o << "\n" << n << "\n";
        return o.str();
    }

 private:
    std::vector<Figure> figures_;
    std::vector<Check> checks_;
    std::vector<std::string> notes_;
};

std::string Count(long n) { return std::to_string(n); }

// ---- one place for one configuration ----

struct Place {
    Backend backend;
    std::vector<std::string> args;  // --data DIR or --db URL
    ServerOptions options;          // the same, for opening the store here
};

// Gives a configuration an empty store of its own, so the counts taken after a run see only what
// that run wrote. `args` and `options` must name the same place: the servers write through the
// first, and the checks read through the second.
Place MakePlace(Backend backend, Cluster& cluster, const fs::path& work, const std::string& name) {
    Place p{backend, {}, {}};
    if (backend == Backend::Sqlite) {
        const fs::path dir = work / (name + "-data");
        fs::create_directories(dir);
        p.args = {"--data", dir.string()};
        p.options.dataDir = dir.string();
    } else {
        // True for Backend::Postgres only; PostgresAsync gets its database with synchronous_commit
        // off.
        const std::string url = cluster.NewDatabase(name, backend == Backend::Postgres);
        p.args = {"--db", url};
        p.options.db = url;
    }
    return p;
}

// ---- the recording server ----

void RecordingRuns(Backend backend, int instances, Cluster& cluster, const fs::path& work, const Settings& s,
                   Report& report) {
    // The label and the place have different names because a label has dashes, which an unquoted
    // SQL name can't hold. Durable PostgreSQL with two instances gives the label recording-pg-2
    // and the database rec_1_2.
    const std::string label = std::string("recording-") + Tag(backend) + "-" + std::to_string(instances);
    const Place place =
        MakePlace(backend, cluster, work,
                  "rec_" + std::to_string(static_cast<int>(backend)) + "_" + std::to_string(instances));
    // The destructor stops the instances on the early returns below; on the full path Stop is
    // called by hand, because its result is one of the checks.
    Servers servers(SS_RECORDING_SERVER, place.args, work);
    std::string error;
    const nlohmann::json settings = {{"uploadsPerMinute", 0}, {"servedRecordings", 200}};
    if (!servers.Start(instances, settings, error)) return report.Verify(label + " start", false, error);

    // Uploads go first, so that the results request that follows reads a store with recordings in
    // it.
    Load up = Drive(servers.All(), "upload.lua", s, {}, work, label + "-upload");
    if (!up.ok) return report.Verify(label + " upload run", false, up.error);
    report.Add({"recording", "POST /newfile.php", backend, instances, up.perSecond, up.p99Ms});

    Load down =
        Drive(servers.All(), "get.lua", s, {{"SS_LOAD_PATH", "/results.json"}}, work, label + "-results");
    if (!down.ok) return report.Verify(label + " results run", false, down.error);
    report.Add({"recording", "GET /results.json", backend, instances, down.perSecond, down.p99Ms});
    // Reading a counter the script never reported creates it as 0, so a missing "other" counts as
    // none.
    report.Verify(label + ": results.json answered", down.counters["other"] == 0 && down.failures == 0,
                  Count(down.counters["served"]) + " served, " +
                      Count(down.counters["other"] + down.failures) + " not");

    // The servers must be down before the store is opened here: the count below then sees whatever
    // they finished while draining, and nothing changes it any more.
    const bool drained = servers.Stop();
    report.Verify(label + ": SIGTERM drains and exits 0", drained,
                  drained ? "every instance" : "an instance did not");

    std::unique_ptr<server::RecordingStore> store = server::OpenRecordingStore(place.options, error);
    if (!store) return report.Verify(label + " store", false, error);
    std::vector<server::Recording> all;
    // The large number is a limit meant to be out of reach, so that the whole store comes back and
    // not just the newest part.
    store->Recent(server::RecordingKind::Play, 100000000, all, error);
    // Counts the stored recordings by player name, which is what the acked files are compared
    // with.
    std::map<std::string, int> stored;
    for (const server::Recording& r : all) ++stored[r.playerName];
    long lost = 0, twice = 0;
    // An acknowledged name that isn't in the store is lost. A stored name without an
    // acknowledgement is no error here, since the answer may not have arrived before the run
    // ended.
    for (const std::string& name : Lines(up.ackedFiles)) lost += stored.count(name) ? 0 : 1;
    // Counts names, not extra copies: a name stored three times adds 1.
    for (const auto& [name, n] : stored) twice += n > 1 ? 1 : 0;
    report.Verify(label + ": acknowledged uploads stored once", lost == 0 && twice == 0 && up.failures == 0,
                  Count(up.counters["acked"]) + " acknowledged, " + Count(static_cast<long>(all.size())) +
                      " stored, " + Count(lost) + " lost, " + Count(twice) + " twice, " + Count(up.failures) +
                      " failed");
}

// ---- the community service ----

std::string Secret(int player) { return "load-secret-of-player-" + std::to_string(player); }

// Registers 2 * pairs players through the instances in turn; the file friends.lua reads.
bool Register(const std::vector<Instance>& instances, int players, const fs::path& file, std::string& error) {
    // Each line holds the player's number, the id the service gave and the secret. The stream
    // closes when the function returns, so the file is complete before wrk or the check at the end
    // reads it.
    std::ofstream out(file);
    for (int p = 0; p < players; ++p) {
        // With two instances the even players register through the first and the odd ones through
        // the second, so the two sides of a pair come in through different processes.
        httplib::Client c("127.0.0.1", instances[static_cast<size_t>(p) % instances.size()].port);
        auto r = c.Post(("/multi/bl_my_id.php?myname=p" + std::to_string(p)).c_str(),
                        {{protocol::kSecretHeader, Secret(p)}}, "name=", "application/x-www-form-urlencoded");
        if (!r || r->body.rfind("Login Done,", 0) != 0) {
            error = "could not register player " + std::to_string(p) + ": " + (r ? r->body : "no answer");
            return false;
        }
        // Skips the 11 characters of "Login Done,": the answer "Login Done,57" to player 0 leaves
        // 57 as the id.
        out << p << " " << r->body.substr(11) << " " << Secret(p) << "\n";
    }
    return true;
}

void CommunityRuns(Backend backend, int instances, Cluster& cluster, const fs::path& work, const Settings& s,
                   Report& report) {
    const std::string label = std::string("community-") + Tag(backend) + "-" + std::to_string(instances);
    const Place place =
        MakePlace(backend, cluster, work,
                  "com_" + std::to_string(static_cast<int>(backend)) + "_" + std::to_string(instances));
    Servers servers(SS_COMMUNITY_SERVER, place.args, work);
    std::string error;
    // The request limit stays off here; LimitedReadRun measures the same request with it on.
    if (!servers.Start(instances, {{"ratePerMinute", 0}}, error))
        return report.Verify(label + " start", false, error);

    // Makes 400 players. Pair k is players 2k and 2k + 1, and the check at the end relies on this
    // numbering.
    constexpr int kPairs = 200;
    const fs::path players = work / (label + ".players");
    if (!Register(servers.All(), 2 * kPairs, players, error))
        return report.Verify(label + " players", false, error);

    Load read = Drive(servers.All(), "get.lua", s,
                      {{"SS_LOAD_PATH", "/multi/bl_son_20.php"}, {"SS_LOAD_EXPECT", "Login Done"}}, work,
                      label + "-latest");
    if (!read.ok) return report.Verify(label + " read run", false, read.error);
    report.Add({"community", "latest players (bl_son_20)", backend, instances, read.perSecond, read.p99Ms});
    report.Verify(label + ": latest players answered", read.counters["other"] == 0 && read.failures == 0,
                  Count(read.counters["served"]) + " answered, " +
                      Count(read.counters["other"] + read.failures) + " not");

    Load write = Drive(servers.All(), "contact.lua", s, {}, work, label + "-contact");
    if (!write.ok) return report.Verify(label + " write run", false, write.error);
    report.Add(
        {"community", "contact message (bl_mesaj_gonder)", backend, instances, write.perSecond, write.p99Ms});

    // Friend actions: both sides of every pair race, through different instances when there are
    // two, through the same one otherwise.
    std::vector<Instance> twoSides;
    // Only the port is copied and the process stays null, because `servers` goes on owning the
    // children. With one instance, front and back are the same one, and two wrk runs still go
    // against it.
    twoSides.push_back(Instance{nullptr, servers.All().front().port});
    twoSides.push_back(Instance{nullptr, servers.All().back().port});
    const std::map<std::string, std::string> env = {{"SS_LOAD_PLAYERS", players.string()}};
    // Handed to Drive as the settings per instance: the first entry of twoSides plays side "a",
    // the second side "b".
    const std::vector<std::map<std::string, std::string>> sidesEnv = {{{"SS_LOAD_SIDE", "a"}},
                                                                      {{"SS_LOAD_SIDE", "b"}}};
    // Runs one phase of friends.lua from both sides. The phase name is part of the label, so
    // "send" and "accept" write separate acked files and can be counted apart.
    auto phase = [&](const char* name) {
        std::map<std::string, std::string> e = env;
        e["SS_LOAD_PHASE"] = name;
        return Drive(twoSides, "friends.lua", s, e, work, label + "-" + name, std::min(3.0, s.seconds),
                     sidesEnv);
    };
    Load send = phase("send");
    // Must follow the send phase, as there is nothing to accept before a request was made. Drive
    // returns only after its wrk runs have ended, so the phases don't overlap.
    Load accept = phase("accept");
    if (!send.ok || !accept.ok)
        return report.Verify(label + " friend runs", false, send.error + accept.error);

    const bool drained = servers.Stop();
    report.Verify(label + ": SIGTERM drains and exits 0", drained,
                  drained ? "every instance" : "an instance did not");

    std::unique_ptr<server::CommunityStore> store = server::OpenCommunityStore(place.options, error);
    if (!store) return report.Verify(label + " store", false, error);

    std::map<std::string, int> stored;
    // Counts by subject, the key that the acked files of the contact run hold. The "stored" number
    // in the report is therefore the number of different subjects.
    for (const server::ContactMessage& m : store->Contacts(100000000)) ++stored[m.subject];
    long lost = 0, twice = 0;
    for (const std::string& subject : Lines(write.ackedFiles)) lost += stored.count(subject) ? 0 : 1;
    for (const auto& [subject, n] : stored) twice += n > 1 ? 1 : 0;
    report.Verify(
        label + ": acknowledged contact messages stored once", lost == 0 && twice == 0 && write.failures == 0,
        Count(write.counters["acked"]) + " acknowledged, " + Count(static_cast<long>(stored.size())) +
            " stored, " + Count(lost) + " lost, " + Count(twice) + " twice");

    // Each even pair: one request made once, then accepted once. Each odd pair: the two asked each
    // other at once, so both asks took (the second as a yes).
    auto doneCounts = [](const Load& l) {
        // Sorts the acked lines by pair: "done 12" adds one to done[12], and a line with another
        // first word puts its pair into `answered`.
        std::map<int, int> done;
        std::set<int> answered;
        for (const std::string& line : Lines(l.ackedFiles)) {
            // Takes the number after the first space. Without a space, find gives npos, which
            // wraps to 0 when 1 is added, so the line is read from its start.
            const int pair = std::atoi(line.c_str() + line.find(' ') + 1);
            if (line.rfind("done ", 0) == 0)
                ++done[pair];
            else
                answered.insert(pair);
        }
        return std::pair{done, answered};
    };
    const auto [sent, sentAnswered] = doneCounts(send);
    const auto [accepted, acceptAnswered] = doneCounts(accept);
    long wrongSend = 0, wrongAccept = 0, wrongLists = 0;
    std::ifstream in(players);
    std::vector<int64_t> ids;
    // The ids land in file order, which is the order of the player numbers, so ids[p] is the id of
    // player p. The secret is read only to get past it.
    for (int p, id; in >> p >> id;) {
        std::string secret;
        in >> secret;
        ids.push_back(id);
    }
    for (int pair = 0; pair < kPairs; ++pair) {
        const int expectSent = pair % 2 ? 2 : 1;
        // Adds at most 1 for a pair, whatever is wrong with it. Besides the right number of "done"
        // lines, a pair needs at least one other line, which shows that an action was tried on it
        // that did not count as done.
        wrongSend += (sent.count(pair) ? sent.at(pair) : 0) != expectSent || !sentAnswered.count(pair);
        // Odd pairs are left out, as asking each other has already made them friends in the send
        // phase.
        if (pair % 2 == 0)
            wrongAccept += (accepted.count(pair) ? accepted.at(pair) : 0) != 1 || !acceptAnswered.count(pair);
        for (int side = 0; side < 2; ++side) {
            // Looks at the pair from both ends: for pair 3, side 0 compares player 6 with 7 and
            // side 1 compares 7 with 6.
            const int64_t me = ids[static_cast<size_t>(2 * pair + side)];
            const int64_t other = ids[static_cast<size_t>(2 * pair + 1 - side)];
            // The limit of 10 leaves room for surplus entries to show; with a limit of 1 a friend
            // stored twice would go unnoticed.
            const std::vector<server::Player> friends = store->Friends(me, 10);
            // Both must end with the other as their single friend and with no request left open in
            // either direction. wrongLists therefore counts players, up to two for each pair.
            const bool right = friends.size() == 1 && friends[0].id == other &&
                               store->RequestsReceived(me, 10).empty() && store->RequestsSent(me, 10).empty();
            wrongLists += right ? 0 : 1;
        }
    }
    // The expected number of actions is 100 for the even pairs' asks, 200 for the odd pairs' two
    // asks each and 100 for the even pairs' accepts, 400 in all. That total is only shown; the
    // verdict rests on the counts by pair, the lists and the failures.
    report.Verify(
        label + ": every friend action applied once",
        wrongSend == 0 && wrongAccept == 0 && wrongLists == 0 && send.failures == 0 && accept.failures == 0,
        Count(send.requests + accept.requests) + " actions on " + Count(kPairs) + " pairs, " +
            Count(send.counters["took"] + accept.counters["took"]) + " took (expected " +
            Count(kPairs / 2 + 2 * (kPairs / 2) + kPairs / 2) + "); pairs wrong: " + Count(wrongSend) +
            " asking, " + Count(wrongAccept) + " accepting, " + Count(wrongLists) + " lists; " +
            Count(send.failures + accept.failures) + " failed");
}

// The same read with the per-address limit on (so high that it never refuses): what keeping the
// count costs, in memory for SQLite, in the database for PostgreSQL.
void LimitedReadRun(Backend backend, int instances, Cluster& cluster, const fs::path& work, const Settings& s,
                    Report& report) {
    const std::string label =
        std::string("community-limited-") + Tag(backend) + "-" + std::to_string(instances);
    const Place place =
        MakePlace(backend, cluster, work,
                  "lim_" + std::to_string(static_cast<int>(backend)) + "_" + std::to_string(instances));
    Servers servers(SS_COMMUNITY_SERVER, place.args, work);
    std::string error;
    // Rate and burst are both raised, so that neither of them refuses a request during the run.
    if (!servers.Start(instances, {{"ratePerMinute", 1e12}, {"rateBurst", 1e12}}, error))
        return report.Verify(label + " start", false, error);
    Load read = Drive(servers.All(), "get.lua", s,
                      {{"SS_LOAD_PATH", "/multi/bl_son_20.php"}, {"SS_LOAD_EXPECT", "Login Done"}}, work,
                      label + "-latest");
    if (!read.ok) return report.Verify(label + " read run", false, read.error);
    // The request text differs from the one in CommunityRuns, which gives the limited read rows of
    // its own in both tables.
    report.Add(
        {"community", "latest players, rate limit on", backend, instances, read.perSecond, read.p99Ms});
    report.Verify(label + ": latest players answered under the limit",
                  read.counters["other"] == 0 && read.failures == 0,
                  Count(read.counters["served"]) + " answered, " +
                      Count(read.counters["other"] + read.failures) + " not");
}

// ---- a database restart under load ----

void RestartRun(Cluster& cluster, const fs::path& work, const Settings& s, Report& report) {
    const std::string label = "restart";
    const Place place = MakePlace(Backend::Postgres, cluster, work, "rec_restart");
    Servers servers(SS_RECORDING_SERVER, place.args, work);
    std::string error;
    if (!servers.Start(2, {{"uploadsPerMinute", 0}}, error))
        return report.Verify("restart start", false, error);

    // The run has three parts: load before the halt, the outage, and load after it. The default of
    // 5 s makes 15 s, with the halt 5 s in; 1 s would make 3 and is raised to 6.
    const double seconds = std::max(6.0, 3 * s.seconds);
    // Written by the restarter thread and read here only after the join, so they need no lock. A
    // -1 left in readyAfter means the instances weren't all ready within 60 s, and that fails the
    // check.
    double stopping = -1, starting = -1, readyAfter = -1;
    bool sawUnready = false;
    // Works beside Drive, which keeps this thread busy with the load. It uses `servers` by
    // reference, so the instances must not be stopped before it is joined.
    std::thread restarter([&] {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds / 3));
        const auto start = Clock::now();
        cluster.Halt();
        const auto stopped = Clock::now();
        // Holds the database down until the first instance reports itself unready, for at most 5
        // s. Resuming at once could bring it back before /readyz had shown the outage.
        sawUnready = AwaitStatus(servers.All()[0].port, "/readyz", 503, 5);
        // Taken after the wait for the 503, so that the wait isn't counted in the time PostgreSQL
        // needs to start.
        const auto resuming = Clock::now();
        cluster.Resume();
        const auto back = Clock::now();
        bool ready = false;
        // Ends when all the instances answered 200 in the same pass. AwaitStatus stands left of
        // the && so that each instance is asked, and the 0.05 s keeps a pass short.
        while (!ready && Clock::now() - back < std::chrono::seconds(60)) {
            ready = true;
            for (const Instance& in : servers.All())
                ready = AwaitStatus(in.port, "/readyz", 200, 0.05) && ready;
        }
        stopping = std::chrono::duration<double>(stopped - start).count();
        starting = std::chrono::duration<double>(back - resuming).count();
        readyAfter = ready ? std::chrono::duration<double>(Clock::now() - back).count() : -1;
    });
    Load up = Drive(servers.All(), "upload.lua", s, {}, work, label + "-upload", seconds);
    // Has to come before any return: destroying a thread that is still joinable ends the program.
    // That is why up.ok is looked at only after the join and the stop.
    restarter.join();
    const bool drained = servers.Stop();
    if (!up.ok) return report.Verify("restart upload run", false, up.error);

    std::unique_ptr<server::RecordingStore> store = server::OpenRecordingStore(place.options, error);
    if (!store) return report.Verify("restart store", false, error);
    std::vector<server::Recording> all;
    store->Recent(server::RecordingKind::Play, 100000000, all, error);
    std::map<std::string, int> stored;
    for (const server::Recording& r : all) ++stored[r.playerName];
    const std::vector<std::string> acked = Lines(up.ackedFiles);
    long lost = 0, twice = 0;
    for (const std::string& name : acked) lost += stored.count(name) ? 0 : 1;
    for (const auto& [name, n] : stored) twice += n > 1 ? 1 : 0;
    // Uploads that reached the store although their answer never arrived. With 1005 names stored
    // and 1000 acknowledged it gives 5, provided that none were lost.
    const long unacknowledged = static_cast<long>(stored.size()) - static_cast<long>(acked.size());
    // Failed uploads are expected while the database is away, so unlike in RecordingRuns they
    // don't fail the check. What counts is that acknowledged ones survived, that /readyz showed
    // the outage, that both instances came back and that they drained.
    report.Verify("PostgreSQL restarted under upload load, 2 instances: nothing lost or stored twice",
                  lost == 0 && twice == 0 && readyAfter >= 0 && sawUnready && drained,
                  Count(up.requests) + " uploads, " + Count(up.failures) + " failed, " +
                      Count(static_cast<long>(acked.size())) + " acknowledged, " +
                      Count(static_cast<long>(all.size())) + " stored (" + Count(unacknowledged) +
                      " stored without an answer), " + Count(lost) + " lost, " + Count(twice) + " twice");
    char line[512];
    std::snprintf(
        line, sizeof line,
        "Database restart under upload load through 2 instances: stopping PostgreSQL (pg_ctl stop -m "
        "fast, with its shutdown checkpoint) took %.2f s and starting it %.2f s; /readyz said 503 "
        "meanwhile and both instances answered /readyz 200 again %.2f s after the database was back; "
        "%ld of %ld uploads in the run failed (answered 503 while it was away).",
        stopping, starting, readyAfter, up.failures, up.requests);
    report.Note(line);
}

int Main(int argc, char** argv) {
    Settings s;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that needs a value but stands last doesn't match here and falls through to the
        // usage text.
        if (a == "--seconds" && i + 1 < argc) {
            s.seconds = std::atof(argv[++i]);
        } else if (a == "--threads" && i + 1 < argc) {
            s.threads = std::atoi(argv[++i]);
        } else if (a == "--skip-restart") {
            s.restart = false;
        } else if (a == "--only" && i + 1 < argc) {
            s.only = argv[++i];
        } else if (a == "--out" && i + 1 < argc) {
            s.out = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: somersault_server_load [--seconds S] [--threads T] [--skip-restart] [--only "
                         "recording|community|restart] [--out FILE]\n");
            return 2;
        }
    }
    // Writing to a connection that the other side has closed then gives an error instead of ending
    // the program.
    signal(SIGPIPE, SIG_IGN);
    // The process id keeps the files of two runs at the same time apart.
    const fs::path work = fs::temp_directory_path() / ("somersault-load-" + std::to_string(getpid()));
    fs::create_directories(work);
    Report report;
    {
        // Lives in a block of its own so that its destructor stops PostgreSQL before remove_all
        // deletes the directory that holds its state.
        Cluster cluster;
        std::string error;
        if (!cluster.Start(work / "pg", error)) {
            std::fprintf(stderr, "server-load: %s\n", error.c_str());
            return 1;
        }
        // An empty `only` selects all the parts.
        auto wanted = [&](const char* part) { return s.only.empty() || s.only == part; };
        // Runs each backend with one and with two instances, as the report's tables need both
        // counts and the SQLite figures to compare with.
        for (Backend b : {Backend::Sqlite, Backend::Postgres, Backend::PostgresAsync})
            for (int n : {1, 2}) {
                if (!wanted("recording")) continue;
                std::fprintf(stderr, "server-load: recording server, %s, %d instance(s)\n", Name(b), n);
                RecordingRuns(b, n, cluster, work, s, report);
            }
        for (Backend b : {Backend::Sqlite, Backend::Postgres, Backend::PostgresAsync})
            for (int n : {1, 2}) {
                if (!wanted("community")) continue;
                std::fprintf(stderr, "server-load: community service, %s, %d instance(s)\n", Name(b), n);
                CommunityRuns(b, n, cluster, work, s, report);
                LimitedReadRun(b, n, cluster, work, s, report);
            }
        // Needs both: --skip-restart leaves it out even when --only names it.
        if (s.restart && wanted("restart")) {
            std::fprintf(stderr, "server-load: database restart under load\n");
            RestartRun(cluster, work, s, report);
        }
    }
    const std::string md = report.Markdown(s);
    std::fputs(md.c_str(), stdout);
    if (!s.out.empty()) std::ofstream(s.out) << md;
    // Takes the server logs, databases and acked files with it; only the printed report and the
    // --out file remain.
    fs::remove_all(work);
    return report.AllOk() ? 0 : 1;
}

}  // namespace
}  // namespace ss::load

int main(int argc, char** argv) { return ss::load::Main(argc, argv); }
