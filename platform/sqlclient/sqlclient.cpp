#include "platform/sqlclient/sqlclient.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <libpq-fe.h>
#include <mutex>
#include <poll.h>

namespace orvessa::sql {

namespace {

std::mutex handlerLock;
ErrorHandler errorHandler;
MessageHandler messageHandler;

// An iteration's rows come in batches that grow from a few rows (most iterations stop early)
// eightfold to this many: a walk over many rows pays few round trips, and a batch of the
// largest stays a few megabytes.
constexpr int kFirstBatch = 8;
constexpr int kBatchGrowth = 8;
constexpr int kLargestBatch = 16384;
const char *const kCursorName = "orvessa_rows";

void reportError(const ClientError &error) {
    ErrorHandler h;
    {
        std::lock_guard lock(handlerLock);
        h = errorHandler;
    }
    if (h)
        h(error);
    else
        std::fprintf(stderr, "orvessa: SQL error: %s%s%s\n", error.text.c_str(), error.systemText ? ": " : "",
                     error.systemText ? error.systemText->c_str() : "");
}

void reportMessage(const ServerMessage &message) {
    MessageHandler h;
    {
        std::lock_guard lock(handlerLock);
        h = messageHandler;
    }
    if (h)
        h(message);
    else
        std::fprintf(stderr, "orvessa: SQL server %s: %s\n", message.sqlState.c_str(), message.text.c_str());
}

// PostgreSQL's severity words on the 0-25 scale the table layer's messages use.
int severityOf(const char *word) {
    const std::string w = word ? word : "";
    if (w == "PANIC")
        return 21;
    if (w == "FATAL")
        return 20;
    if (w == "ERROR")
        return 16;
    if (w == "WARNING")
        return 10;
    return 0;
}

long sqlStateNumber(const std::string &state) {
    long number = 0;
    for (std::size_t i = 0; i < state.size() && i < 5; ++i)
        number += static_cast<long>((state[i] - '0') & 0x3F) << (6 * i);
    return number;
}

std::string trimmed(const char *message) {
    std::string s = message ? message : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

// A result that carries the server's own error or notice fields (libpq's own failures carry
// no SQLSTATE).
bool fromServer(const PGresult *result) { return result && PQresultErrorField(result, PG_DIAG_SQLSTATE); }

void reportServerFields(const Connection *connection, const PGresult *result) {
    ServerMessage message;
    message.connection = connection;
    const char *state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    message.sqlState = state ? state : "00000";
    message.number = sqlStateNumber(message.sqlState);
    message.severity = severityOf(PQresultErrorField(result, PG_DIAG_SEVERITY_NONLOCALIZED));
    const char *primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    message.text = primary ? primary : trimmed(PQresultErrorMessage(result));
    reportMessage(message);
}

void noticeReceiver(void *connection, const PGresult *result) {
    reportServerFields(static_cast<const Connection *>(connection), result);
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
    if (batch_)
        PQclear(batch_);
    if (conn_)
        PQfinish(conn_);
}

bool Connection::connect() {
    if (batch_)
        PQclear(batch_);
    batch_ = nullptr;
    streaming_ = false;
    prepared_.clear(); // they lived on the old link
    if (conn_)
        PQfinish(conn_);
    const std::string port = login_.port > 0 ? std::to_string(login_.port) : std::string();
    // Iterations mostly read to the end: their cursors are planned for all rows, not the first.
    // On a network link, a server that vanishes without closing (power cut, cable pulled) is
    // found within about a minute by keep-alive probes and the limit on unacknowledged output,
    // instead of the system's two hours; a Unix-socket link ignores these.
    std::vector<const char *> keys = {"host", "dbname", "user", "application_name", "connect_timeout",
                                      "client_encoding", "options", "keepalives", "keepalives_idle",
                                      "keepalives_interval", "keepalives_count", "tcp_user_timeout"};
    std::vector<const char *> values = {login_.server.c_str(), login_.database.c_str(), login_.user.c_str(),
                                        login_.applicationName.c_str(), "10", "UTF8", "-c cursor_tuple_fraction=1",
                                        "1", "30", "10", "3", "60000"};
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
        fail(ClientFailure::cannotConnect,
             "Unable to connect: server \"" + login_.server + "\" database \"" + login_.database + "\" is unavailable");
        PQfinish(conn_);
        conn_ = nullptr;
        return false;
    }
    PQsetNoticeReceiver(conn_, noticeReceiver, this);
    return true;
}

bool Connection::reconnect() { return connect(); }

bool Connection::alive() const { return conn_ && PQstatus(conn_) == CONNECTION_OK; }

bool Connection::inTransaction() const {
    return alive() && PQtransactionStatus(conn_) != PQTRANS_IDLE && PQtransactionStatus(conn_) != PQTRANS_UNKNOWN;
}

bool Connection::transactionFailed() const { return alive() && PQtransactionStatus(conn_) == PQTRANS_INERROR; }

// A link the server closed while it sat idle (a restart, an administrator's shutdown) shows as
// pending input or end of file on its socket; reading it tells libpq the link is gone, and the
// link is opened again. Not in the middle of a transaction: its first statements are gone
// with the link, and the rest must not run without them.
bool Connection::ready() {
    const bool inTransaction = alive() && PQtransactionStatus(conn_) != PQTRANS_IDLE;
    for (int reads = 0; alive() && reads < 4; ++reads) {
        pollfd socket{PQsocket(conn_), POLLIN, 0};
        if (poll(&socket, 1, 0) <= 0)
            return true;
        if (!PQconsumeInput(conn_))
            break;
        PQisBusy(conn_); // lets libpq read what came: a notice, or the server's farewell
    }
    if (alive())
        return true;
    if (inTransaction) {
        fail(ClientFailure::connectionLost, "the link to the server broke in the middle of a transaction");
        PQfinish(conn_);
        conn_ = nullptr;
        return false;
    }
    return connect();
}

bool Connection::usable(const char *what) {
    if (streaming_) {
        fail(ClientFailure::connectionBusy, std::string(what) + ": the connection is busy with an unfinished iteration");
        return false;
    }
    return ready();
}

namespace {
std::atomic<std::uint64_t> sentStatements{0};
}

std::uint64_t statementsSent() { return sentStatements.load(); }

PGresult *Connection::run(const std::string &sql, const std::vector<Value> &params, bool keep) {
    sentStatements.fetch_add(1, std::memory_order_relaxed);
    Params p(params);
    if (keep && !sql.empty()) {
        // Parsed and planned by the server once: its name stands for the text from then on.
        auto known = prepared_.find(sql);
        if (known == prepared_.end() && prepared_.size() < kPreparedStatements) {
            const std::string name = "orvessa_" + std::to_string(prepared_.size() + 1);
            PGresult *made = PQprepare(conn_, name.c_str(), sql.c_str(), p.count(), nullptr);
            if (PQresultStatus(made) == PGRES_COMMAND_OK)
                known = prepared_.emplace(sql, name).first;
            PQclear(made);
        }
        if (known != prepared_.end())
            return PQexecPrepared(conn_, known->second.c_str(), p.count(), p.data(), nullptr, nullptr, 0);
    }
    return PQexecParams(conn_, sql.c_str(), p.count(), nullptr, p.data(), nullptr, nullptr, 0);
}

bool Connection::succeeded(PGresult *result, const char *what) {
    const auto status = PQresultStatus(result);
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
        lastSqlState_.clear();
        return true;
    }
    const char *state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    lastSqlState_ = state ? state : "";
    if (fromServer(result))
        reportServerFields(this, result);
    if (!alive())
        fail(ClientFailure::connectionLost, std::string(what) + ": the link to the server broke");
    else
        fail(ClientFailure::serverError, "General SQL server error: Check messages from the SQL server");
    return false;
}

void Connection::fail(ClientFailure failure, const std::string &what) {
    ClientError error;
    error.connection = this;
    error.failure = failure;
    error.severity = failure == ClientFailure::cannotConnect || failure == ClientFailure::connectionLost
                         ? FailureSeverity::link
                     : failure == ClientFailure::serverError ? FailureSeverity::server
                                                             : FailureSeverity::program;
    error.text = what;
    lastError_ = what;
    const std::string detail = conn_ && failure != ClientFailure::connectionBusy ? trimmed(PQerrorMessage(conn_)) : "";
    if (!detail.empty())
        lastError_ += ": " + detail;
    // libpq's account of a broken link stands where the system's would; the server's own
    // account of a refused statement went to the message handler already.
    if (!detail.empty() && error.severity == FailureSeverity::link)
        error.systemText = detail;
    reportError(error);
}

std::optional<std::vector<Row>> Connection::query(const std::string &sql, const std::vector<Value> &params) {
    if (!usable("query"))
        return std::nullopt;
    PGresult *r = run(sql, params);
    if (!succeeded(r, "query")) {
        PQclear(r);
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

bool Connection::query(const std::string &sql, const std::vector<Value> &params,
                       const std::function<void(const Cells &)> &take, bool keep) {
    if (!usable("query"))
        return false;
    PGresult *r = run(sql, params, keep);
    if (!succeeded(r, "query")) {
        PQclear(r);
        return false;
    }
    Cells cells;
    cells.result_ = r;
    const int n = PQntuples(r);
    for (cells.row_ = 0; cells.row_ < n; ++cells.row_)
        take(cells);
    PQclear(r);
    return true;
}

long long Connection::execute(const std::string &sql, const std::vector<Value> &params, bool keep) {
    if (!usable("statement"))
        return -1;
    PGresult *r = run(sql, params, keep);
    if (!succeeded(r, "statement")) {
        PQclear(r);
        return -1;
    }
    const char *touched = PQcmdTuples(r);
    long long n = (touched && *touched) ? std::stoll(touched) : PQntuples(r);
    PQclear(r);
    return n;
}

namespace {
std::string fetchText(int rows) { return "FETCH FORWARD " + std::to_string(rows) + " FROM " + kCursorName; }
} // namespace

bool Connection::start(const std::string &sql, const std::vector<Value> &params) {
    iterationFailed_ = true;
    if (!usable("iteration"))
        return false;
    // The cursor needs a transaction; one the caller has open already serves.
    ownTransaction_ = PQtransactionStatus(conn_) == PQTRANS_IDLE;
    if (ownTransaction_) {
        PGresult *begin = PQexec(conn_, "BEGIN");
        const bool begun = succeeded(begin, "iteration");
        PQclear(begin);
        if (!begun)
            return false;
    }
    PGresult *declared = run(std::string("DECLARE ") + kCursorName + " NO SCROLL CURSOR FOR " + sql, params);
    const bool ok = succeeded(declared, "iteration");
    PQclear(declared);
    if (!ok) {
        if (ownTransaction_ && alive())
            PQclear(PQexec(conn_, "ROLLBACK"));
        return false;
    }
    streaming_ = true;
    iterationFailed_ = false;
    cursorDone_ = false;
    batchSize_ = kFirstBatch;
    batchRow_ = 0;
    sendFetch();
    return true;
}

// The server makes the next batch while the caller reads this one: a long iteration waits for
// a round trip only once. Not in the caller's transaction: a fetch that fails there (a timeout,
// a row the query cannot make) would spoil it, though the caller might not have wanted the rows.
void Connection::sendFetch() {
    fetchSent_ = ownTransaction_ && PQsendQuery(conn_, fetchText(batchSize_).c_str()) == 1;
}

bool Connection::fetchBatch() {
    if (batch_)
        PQclear(batch_);
    if (fetchSent_) {
        batch_ = PQgetResult(conn_);
        dropSentFetch();
    } else {
        batch_ = PQexec(conn_, fetchText(batchSize_).c_str());
    }
    batchRow_ = 0;
    if (!succeeded(batch_, "iteration")) {
        iterationFailed_ = true;
        return false;
    }
    cursorDone_ = PQntuples(batch_) < batchSize_;
    batchSize_ = std::min(batchSize_ * kBatchGrowth, kLargestBatch);
    if (!cursorDone_)
        sendFetch();
    return PQntuples(batch_) > 0;
}

// The answers of a fetch sent and not taken are read to their end, so the link is free again.
void Connection::dropSentFetch() {
    if (!fetchSent_)
        return;
    fetchSent_ = false;
    while (PGresult *rest = PQgetResult(conn_))
        PQclear(rest);
}

bool Connection::next(Cells &row) {
    if (!streaming_)
        return false;
    if (!batch_ || batchRow_ >= PQntuples(batch_)) {
        if (cursorDone_ || !fetchBatch()) {
            finish();
            return false;
        }
    }
    row.result_ = batch_;
    row.row_ = batchRow_++;
    return true;
}

bool Connection::next(Row &row) {
    Cells cells;
    if (!next(cells))
        return false;
    row = rowOf(cells.result_, cells.row_);
    return true;
}

int Cells::size() const { return result_ ? PQnfields(result_) : 0; }

bool Cells::isNull(int column) const { return PQgetisnull(result_, row_, column) != 0; }

std::string_view Cells::text(int column) const {
    return std::string_view(PQgetvalue(result_, row_, column), static_cast<std::size_t>(PQgetlength(result_, row_, column)));
}

void Connection::finish() {
    if (!streaming_)
        return;
    endCursor();
}

// Closing the cursor (with its transaction) drops the rows not yet read on the server.
void Connection::endCursor() {
    if (batch_)
        PQclear(batch_);
    batch_ = nullptr;
    streaming_ = false;
    dropSentFetch();
    if (!alive())
        return;
    PGresult *r = PQexec(conn_, ownTransaction_ ? "COMMIT" : (std::string("CLOSE ") + kCursorName).c_str());
    succeeded(r, "end of iteration");
    PQclear(r);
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
