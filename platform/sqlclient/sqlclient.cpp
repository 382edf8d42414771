#include "platform/sqlclient/sqlclient.h"

#include <cstdio>
#include <libpq-fe.h>
#include <mutex>

namespace orvessa::sql {

namespace {

std::mutex handlerLock;
ErrorHandler errorHandler;
MessageHandler messageHandler;

void reportError(const std::string &text) {
    ErrorHandler h;
    {
        std::lock_guard lock(handlerLock);
        h = errorHandler;
    }
    if (h)
        h(text);
    else
        std::fprintf(stderr, "orvessa: SQL error: %s\n", text.c_str());
}

void noticeReceiver(void *, const PGresult *result) {
    MessageHandler h;
    {
        std::lock_guard lock(handlerLock);
        h = messageHandler;
    }
    const char *text = PQresultErrorMessage(result);
    if (h)
        h(text ? text : "");
}

// Parameters as libpq wants them: pointers to NUL-terminated texts, null for SQL NULL.
struct Params {
    explicit Params(const std::vector<Value> &values) {
        for (const auto &v : values)
            pointers.push_back(v ? v->c_str() : nullptr);
    }
    int count() const { return static_cast<int>(pointers.size()); }
    const char *const *data() const { return pointers.empty() ? nullptr : pointers.data(); }
    std::vector<const char *> pointers;
};

Row rowOf(const PGresult *r, int i) {
    Row row;
    const int columns = PQnfields(r);
    row.reserve(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c)
        row.push_back(PQgetisnull(r, i, c) ? Value() : Value(std::string(PQgetvalue(r, i, c), PQgetlength(r, i, c))));
    return row;
}

std::string trimmed(const char *message) {
    std::string s = message ? message : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

} // namespace

void setErrorHandler(ErrorHandler handler) {
    std::lock_guard lock(handlerLock);
    errorHandler = std::move(handler);
}

void setMessageHandler(MessageHandler handler) {
    std::lock_guard lock(handlerLock);
    messageHandler = std::move(handler);
}

std::unique_ptr<Connection> Connection::open(const Login &login) {
    std::unique_ptr<Connection> c(new Connection(login));
    if (!c->connect())
        return nullptr;
    return c;
}

Connection::~Connection() {
    if (conn_)
        PQfinish(conn_);
}

bool Connection::connect() {
    if (conn_)
        PQfinish(conn_);
    const std::string port = login_.port > 0 ? std::to_string(login_.port) : std::string();
    std::vector<const char *> keys = {"host", "dbname", "user", "application_name", "connect_timeout"};
    std::vector<const char *> values = {login_.server.c_str(), login_.database.c_str(), login_.user.c_str(),
                                        login_.applicationName.c_str(), "10"};
    if (!port.empty()) {
        keys.push_back("port");
        values.push_back(port.c_str());
    }
    if (login_.password) {
        keys.push_back("password");
        values.push_back(login_.password->c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    conn_ = PQconnectdbParams(keys.data(), values.data(), 0);
    if (PQstatus(conn_) != CONNECTION_OK) {
        fail("cannot connect to " + login_.server + " database " + login_.database);
        PQfinish(conn_);
        conn_ = nullptr;
        return false;
    }
    PQsetNoticeReceiver(conn_, noticeReceiver, nullptr);
    streaming_ = false;
    return true;
}

bool Connection::reconnect() { return connect(); }

bool Connection::alive() const { return conn_ && PQstatus(conn_) == CONNECTION_OK; }

void Connection::fail(const std::string &what) {
    lastError_ = what;
    if (conn_) {
        const std::string detail = trimmed(PQerrorMessage(conn_));
        if (!detail.empty())
            lastError_ += ": " + detail;
    }
    reportError(lastError_);
}

std::optional<std::vector<Row>> Connection::query(const std::string &sql, const std::vector<Value> &params) {
    if (!conn_ || streaming_) {
        lastError_ = conn_ ? "connection busy with an unfinished iteration" : "no connection";
        reportError(lastError_);
        return std::nullopt;
    }
    Params p(params);
    PGresult *r = PQexecParams(conn_, sql.c_str(), p.count(), nullptr, p.data(), nullptr, nullptr, 0);
    const auto status = PQresultStatus(r);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        PQclear(r);
        fail("statement failed");
        return std::nullopt;
    }
    std::vector<Row> rows;
    const int n = PQntuples(r);
    rows.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        rows.push_back(rowOf(r, i));
    PQclear(r);
    return rows;
}

long long Connection::execute(const std::string &sql, const std::vector<Value> &params) {
    if (!conn_ || streaming_) {
        lastError_ = conn_ ? "connection busy with an unfinished iteration" : "no connection";
        reportError(lastError_);
        return -1;
    }
    Params p(params);
    PGresult *r = PQexecParams(conn_, sql.c_str(), p.count(), nullptr, p.data(), nullptr, nullptr, 0);
    const auto status = PQresultStatus(r);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        PQclear(r);
        fail("statement failed");
        return -1;
    }
    const char *touched = PQcmdTuples(r);
    long long n = (touched && *touched) ? std::stoll(touched) : PQntuples(r);
    PQclear(r);
    return n;
}

bool Connection::start(const std::string &sql, const std::vector<Value> &params) {
    if (!conn_ || streaming_) {
        lastError_ = conn_ ? "connection busy with an unfinished iteration" : "no connection";
        reportError(lastError_);
        return false;
    }
    Params p(params);
    if (!PQsendQueryParams(conn_, sql.c_str(), p.count(), nullptr, p.data(), nullptr, nullptr, 0)) {
        fail("statement failed");
        return false;
    }
    PQsetSingleRowMode(conn_);
    streaming_ = true;
    return true;
}

bool Connection::next(Row &row) {
    if (!streaming_)
        return false;
    PGresult *r = PQgetResult(conn_);
    if (!r) {
        streaming_ = false;
        return false;
    }
    const auto status = PQresultStatus(r);
    if (status == PGRES_SINGLE_TUPLE) {
        row = rowOf(r, 0);
        PQclear(r);
        return true;
    }
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        fail("iteration failed");
    PQclear(r);
    finish();
    return false;
}

void Connection::finish() {
    if (!streaming_ || !conn_) {
        streaming_ = false;
        return;
    }
    // Drain rather than cancel: a cancel that arrives late would stop the next statement.
    while (PGresult *r = PQgetResult(conn_))
        PQclear(r);
    streaming_ = false;
}

std::string quoteIdentifier(const std::string &name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

} // namespace orvessa::sql
