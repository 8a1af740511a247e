#include "servers/common/pg_connection.h"

#include <libpq-fe.h>

#include <cassert>
#include <cstring>
#include <utility>

namespace ss::server {

namespace {

// libpq hands back messages with a trailing newline and sometimes several lines.
std::string OneLine(const char* message) {
    std::string m = message ? message : "";
    while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
    for (char& c : m)
        if (c == '\n') c = ' ';
    return m;
}

}  // namespace

PgConnection::PgConnection(std::string conninfo) : conninfo_(std::move(conninfo)) {}

PgConnection::~PgConnection() { Disconnect(); }

bool PgConnection::Connect(std::string* why) {
    Disconnect();
    // Defaults first: what the connection string itself says comes later and wins.
    // Notices ("already exists, skipping") would only clutter a server's output.
    const char* keys[] = {"connect_timeout", "keepalives", "keepalives_idle", "application_name", "options",
                          "dbname",          nullptr};
    const char* values[] = {
        "5", "1", "30", "somersault", "-c client_min_messages=warning", conninfo_.c_str(), nullptr};
    conn_ = PQconnectdbParams(keys, values, 1);
    if (conn_ && PQstatus(conn_) == CONNECTION_OK) {
        lastSqlState_.clear();
        lastError_.clear();
        return true;
    }
    lastSqlState_ = "08001";
    lastError_ = conn_ ? OneLine(PQerrorMessage(conn_)) : "out of memory";
    if (why) *why = lastError_;
    Disconnect();
    return false;
}

void PgConnection::Disconnect() {
    if (conn_) PQfinish(conn_);
    conn_ = nullptr;
    prepared_.clear();
}

bool PgConnection::Healthy() const { return conn_ && PQstatus(conn_) == CONNECTION_OK; }

bool PgConnection::InTransaction() const {
    if (!conn_) return false;
    const PGTransactionStatusType s = PQtransactionStatus(conn_);
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR;
}

bool PgConnection::TransactionFailed() const {
    return conn_ && PQtransactionStatus(conn_) == PQTRANS_INERROR;
}

int PgConnection::BackendPid() const { return conn_ ? PQbackendPID(conn_) : 0; }

PgResult PgConnection::Exec(const PgStatement& statement, std::initializer_list<PgParam> params) {
    return ExecPrepared(statement, params.begin(), static_cast<int>(params.size()));
}

PgResult PgConnection::Exec(const PgStatement& statement, const std::vector<PgParam>& params) {
    return ExecPrepared(statement, params.data(), static_cast<int>(params.size()));
}

PgResult PgConnection::ExecPrepared(const PgStatement& statement, const PgParam* params, int count) {
    if (!Healthy()) {
        lastSqlState_ = "08003";
        lastError_ = "not connected to the database";
        return PgResult();
    }
    auto it = prepared_.find(statement.name);
    assert((it == prepared_.end() || std::strcmp(it->second, statement.sql) == 0) &&
           "two different statements share one name");
    if (it == prepared_.end()) {
        PgResult prepared(PQprepare(conn_, statement.name, statement.sql, 0, nullptr));
        if (!prepared.Ok()) return Note(std::move(prepared));
        prepared_.emplace(statement.name, statement.sql);
    }
    std::vector<const char*> values(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) values[static_cast<size_t>(i)] = params[i].CStr();
    return Note(PgResult(PQexecPrepared(conn_, statement.name, count, values.data(), nullptr, nullptr, 0)));
}

PgResult PgConnection::Run(const std::string& sql) {
    if (!Healthy()) {
        lastSqlState_ = "08003";
        lastError_ = "not connected to the database";
        return PgResult();
    }
    return Note(PgResult(PQexec(conn_, sql.c_str())));
}

PgResult PgConnection::Note(PgResult result) {
    if (result.Ok()) {
        lastSqlState_.clear();
        lastError_.clear();
        return result;
    }
    lastSqlState_ = result.SqlState();
    lastError_ = result.Error();
    if (!Healthy()) {
        // The link broke under the statement: what libpq says about the connection is the news.
        if (lastSqlState_.empty()) lastSqlState_ = "08006";
        const std::string link = OneLine(PQerrorMessage(conn_));
        if (!link.empty()) lastError_ = link;
    }
    return result;
}

}  // namespace ss::server
