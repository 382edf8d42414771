#pragma once
// SQL-server client over libpq: connections made from a login, statements whose values always
// travel as bound parameters, rows fetched whole or one at a time, and the error and message
// handlers the table layer installs. Nothing here logs a password.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct pg_conn PGconn;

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

// The error handler hears every failure with its text; the message handler every notice the
// server sends. Without handlers, failures go to stderr.
using ErrorHandler = std::function<void(const std::string &text)>;
using MessageHandler = std::function<void(const std::string &text)>;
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
    // Closes and opens again with the same login (after the server came back).
    bool reconnect();

    // Runs a statement with $1..$n parameters. Rows are returned for queries; nullopt on failure.
    std::optional<std::vector<Row>> query(const std::string &sql, const std::vector<Value> &params = {});
    // Runs a statement; the number of rows it touched, or -1 on failure.
    long long execute(const std::string &sql, const std::vector<Value> &params = {});

    // Row-at-a-time reading for long iterations: start, then next() until it gives false,
    // then finish() (which drops any rows not yet read, so the connection is free again).
    bool start(const std::string &sql, const std::vector<Value> &params = {});
    bool next(Row &row);
    void finish();
    bool busy() const { return streaming_; }

    const std::string &lastError() const { return lastError_; }

private:
    explicit Connection(Login login) : login_(std::move(login)) {}
    bool connect();
    void fail(const std::string &what);

    Login login_;
    PGconn *conn_ = nullptr;
    bool streaming_ = false;
    std::string lastError_;
};

// Quotes a table or column name as an identifier ("name", with inner quotes doubled).
std::string quoteIdentifier(const std::string &name);

} // namespace orvessa::sql
