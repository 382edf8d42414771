#pragma once
// SQL-server client over libpq: connections made from a login, statements whose values always
// travel as bound parameters, rows fetched whole or a batch at a time, and the error and
// message handlers the table layer installs. Nothing here logs a password.
//
// Like the client library the table layer was written against, the client reports in two
// channels: the message handler hears what the server says (errors, warnings, notices), the
// error handler hears what went wrong on the client's side (no link to the server, a lost
// link, a refused call, and a statement the server turned down). The client never ends the
// program on a report; the call that failed answers failure.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace orvessa::sql {

struct Login {
    std::string server;   // host name, address, or a Unix-socket folder (starting with "/")
    int port = 0;         // 0: libpq's default
    std::string database;
    std::string user;
    std::optional<std::string> password; // none: libpq's password file or environment
    std::string applicationName;
};

// A value for a statement: text, or SQL NULL.
using Value = std::optional<std::string>;
using Row = std::vector<Value>;

class Connection;

// The cells of an iteration's current row as the client holds them, read in place instead of
// copied: good until the next call on the connection that gave them.
class Cells {
public:
    int size() const;
    bool isNull(int column) const;
    // The cell's text; empty for NULL.
    std::string_view text(int column) const;

private:
    friend class Connection;
    const PGresult *result_ = nullptr;
    int row_ = 0;
};

// Client-side failures, numbered for the error handler.
enum class ClientFailure {
    cannotConnect = 1, // the server could not be reached or refused the login
    connectionLost,    // the link broke during a call
    serverError,       // the server refused a statement; its message went to the message handler
    connectionBusy,    // a statement while an iteration holds the connection
    notConnected,      // a call on a connection that is closed
};

// Severity classes of client failures, in rising order.
enum class FailureSeverity { program = 7, server = 8, link = 9 };

struct ClientError {
    const Connection *connection = nullptr; // none when no connection came about
    ClientFailure failure = ClientFailure::serverError;
    FailureSeverity severity = FailureSeverity::program;
    std::string text;                      // the client's own account
    std::optional<std::string> systemText; // libpq's or the system's account, when there is one
};

struct ServerMessage {
    const Connection *connection = nullptr;
    std::string sqlState; // five characters, "00000" when the server gave none
    long number = 0;      // the SQLSTATE as one number (six bits per character, as PostgreSQL packs it)
    int state = 0;
    int severity = 0;     // 0 information, 10 warning, 16 error, 20 fatal, 21 panic
    std::string text;
};

// Without handlers, both channels go to stderr.
using ErrorHandler = std::function<void(const ClientError &error)>;
using MessageHandler = std::function<void(const ServerMessage &message)>;
void setErrorHandler(ErrorHandler handler);
void setMessageHandler(MessageHandler handler);

class Connection {
public:
    // Opens a connection; nullptr (and the error handler told why) on failure.
    static std::unique_ptr<Connection> open(const Login &login);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // True while the server is reachable as far as the last call knows.
    bool alive() const;
    // A transaction is open on the connection (BEGIN given, no COMMIT or ROLLBACK yet), and
    // whether a refused statement has spoilt it, so that only ROLLBACK is left.
    bool inTransaction() const;
    bool transactionFailed() const;
    // Closes and opens again with the same login (after the server came back).
    bool reconnect();

    // Every statement first checks the link: one that the server closed meanwhile (a restart)
    // is opened again before the statement goes out, so a statement never runs on a dead link.

    // Runs a statement with $1..$n parameters. Rows are returned for queries; nullopt on failure.
    std::optional<std::vector<Row>> query(const std::string &sql, const std::vector<Value> &params = {});
    // The same rows handed to take as the client holds them, copied nowhere; false on failure.
    // keep: the text is one the program sends again and again (its values all parameters):
    // the server parses and plans it once for the connection.
    bool query(const std::string &sql, const std::vector<Value> &params, const std::function<void(const Cells &)> &take,
               bool keep = false);
    // Runs a statement; the number of rows it touched, or -1 on failure.
    long long execute(const std::string &sql, const std::vector<Value> &params = {}, bool keep = false);

    // Row-at-a-time reading for long iterations: start, then next() until it gives false,
    // then finish(). Rows come from a server-side cursor a batch at a time, the next batch
    // asked for while the rows of the last are read, so an iteration ended early by finish()
    // leaves no unread rows behind and costs no more than the rows read and one batch more.
    bool start(const std::string &sql, const std::vector<Value> &params = {});
    bool next(Row &row);
    // The same row in place: a long iteration's rows cost no copies.
    bool next(Cells &row);
    void finish();
    bool busy() const { return streaming_; }
    // The last iteration ended because it could not start or a fetch failed, not after its
    // last row: next() answers false for both.
    bool iterationFailed() const { return iterationFailed_; }

    const std::string &lastError() const { return lastError_; }
    // The SQLSTATE of the last statement the server refused ("" when the last failure was not
    // the server's, or nothing failed).
    const std::string &lastSqlState() const { return lastSqlState_; }

private:
    explicit Connection(Login login) : login_(std::move(login)) {}
    bool connect();
    bool ready();
    bool usable(const char *what);
    PGresult *run(const std::string &sql, const std::vector<Value> &params, bool keep = false);
    bool succeeded(PGresult *result, const char *what);
    void sendFetch();
    bool fetchBatch();
    void dropSentFetch();
    void endCursor();
    void fail(ClientFailure failure, const std::string &what);

    Login login_;
    PGconn *conn_ = nullptr;
    bool streaming_ = false;
    bool ownTransaction_ = false; // the iteration's cursor lives in a transaction of its own
    int batchSize_ = 0;
    PGresult *batch_ = nullptr;
    int batchRow_ = 0;
    bool cursorDone_ = false;
    bool fetchSent_ = false; // the next batch is asked for, its answer not yet taken
    bool iterationFailed_ = false;
    std::string lastError_;
    std::string lastSqlState_;
    // The statements kept on the server for this link, by text; a new link starts without.
    static constexpr std::size_t kPreparedStatements = 256;
    std::unordered_map<std::string, std::string> prepared_;
};

// Statements this process has sent to the server (a figure benchmarks print per unit of work).
std::uint64_t statementsSent();

// Quotes a table or column name as an identifier ("name", with inner quotes doubled).
std::string quoteIdentifier(const std::string &name);

} // namespace orvessa::sql
