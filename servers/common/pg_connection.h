#pragma once
// One libpq connection and the statements prepared on it.
//
// Contract:
// - Nothing connects until Connect. A connection that broke (server restarted, network gone)
//   reports !Healthy() after the statement that found out; Connect again starts afresh and
//   forgets what was prepared.
// - Exec prepares a PgStatement once per connection, then runs the prepared form.
// - The last failure (SQLSTATE and message) stays readable until the next statement runs.
// - One thread at a time: the pool hands a connection to one request at a time.
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

#include "servers/common/pg_param.h"
#include "servers/common/pg_result.h"
#include "servers/common/pg_statement.h"

struct pg_conn;

namespace ss::server {

class PgConnection {
 public:
    // `conninfo` is a postgresql:// URL or a "key=value ..." string. A connect timeout of a
    // few seconds and TCP keepalives apply unless the string sets its own.
    explicit PgConnection(std::string conninfo);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // (Re)connects. False with the reason when the database cannot be reached.
    bool Connect(std::string* why);
    void Disconnect();
    // Connected, and the link was sound after the last statement.
    bool Healthy() const;
    // Inside BEGIN ... COMMIT (also when a statement there failed).
    bool InTransaction() const;
    // Inside a transaction that a failed statement has spoilt: COMMIT would only roll it back.
    bool TransactionFailed() const;

    PgResult Exec(const PgStatement& statement, std::initializer_list<PgParam> params = {});
    PgResult Exec(const PgStatement& statement, const std::vector<PgParam>& params);
    // Runs fixed SQL of ours without parameters (several statements allowed): BEGIN, COMMIT,
    // schema changes. Never pass text from outside here.
    PgResult Run(const std::string& sql);

    const std::string& LastSqlState() const { return lastSqlState_; }
    const std::string& LastError() const { return lastError_; }
    // The server process serving this connection (0 when not connected).
    int BackendPid() const;

 private:
    PgResult ExecPrepared(const PgStatement& statement, const PgParam* params, int count);
    PgResult Note(PgResult result);

    std::string conninfo_;
    pg_conn* conn_ = nullptr;
    std::unordered_map<std::string, const char*> prepared_;  // name -> the SQL it was prepared from
    std::string lastSqlState_;
    std::string lastError_;
};

}  // namespace ss::server
