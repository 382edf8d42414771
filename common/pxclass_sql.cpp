// The SQL paths of the table operations: every table but "badge" in SQL-server mode.
//
// Values always travel as bound parameters; table and column names come from the compiled
// name strings and are quoted as identifiers. Rows come back in key order, as the table
// engine gives them, so both modes answer alike. Texts are stored without trailing blanks
// and compared without them, as the SQL server of the original mode did.
#include "common/pxclass.h"
#include "common/pxunit.h"
#include "common/pxclass_detail.h"
#include "common/pxclass_digest.h"
#include "common/pxclass_whole_run.h"
#include "common/pxmanager.h"
#include "common/pxrecord.h"
#include "common/strlist.h"
#include "platform/sqlclient/sqlclient.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <unordered_map>

using namespace orvessa;
using sql::quoteIdentifier;
using sql::Value;
using pxdetail::ConfirmNotBlank;
using pxdetail::pxScratchRecord;

namespace {

// Field values are read as texts of at most 128 characters.
constexpr std::size_t kValueMax = 128;

std::size_t Utf8CutPoint(std::string_view text, std::size_t max) {
    if (text.size() <= max)
        return text.size();
    std::size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

std::string WithoutTrailingBlanks(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::string_view TrimTrailingBlanks(std::string_view text) {
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

std::string NumberText(double value) {
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

// A plain decimal number: optional sign, digits, optional fraction; integers only when asked.
bool IsDecimal(const std::string &text, bool integer) {
    std::size_t i = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    std::size_t digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9')
            ++digits;
        else if (text[i] == '.' && !point && !integer)
            point = true;
        else
            return false;
    }
    return digits > 0;
}

// ---- statement texts and values ----

// Builds one statement: its text and its parameters.
class pxSqlStatement {
public:
    explicit pxSqlStatement(const _pxClass &table) : table_(table) {}

    pxSqlStatement &operator<<(const std::string &text) {
        text_ += text;
        return *this;
    }
    std::string Param(Value value) {
        params_.push_back(std::move(value));
        return "$" + std::to_string(params_.size());
    }
    std::string Column(int i) const { return quoteIdentifier(table_.FieldNames[i]); }
    std::string Table() const { return quoteIdentifier(table_.TableName()); }
    std::string Columns() const {
        std::string list;
        for (int i = 0; i < table_.FieldCount; ++i)
            list += (i ? ", " : "") + Column(i);
        return list;
    }
    std::string KeyOrder() const {
        std::string order = " ORDER BY ";
        for (int i = 0; i < table_.KeyIndexes; ++i)
            order += (i ? ", " : "") + Column(i);
        return order;
    }

    // Field i of a row as a value to write or to compare: texts without trailing blanks and
    // cut to the field's width, numbers exactly. A key text longer than its field cannot be
    // stored and matches no row: none.
    std::optional<std::string> FieldValue(const pxRecord &record, int i) const {
        const void *buffer = record.Field(i);
        switch (record.TypeOf(i)) {
        case 'A': {
            const auto *chars = static_cast<const char *>(buffer);
            std::string text = WithoutTrailingBlanks(std::string(chars, strnlen(chars, record.SizeOf(i))));
            const auto width = static_cast<std::size_t>(table_.FieldSizes[i]);
            if (text.size() > width) {
                if (i < table_.KeyIndexes)
                    return std::nullopt;
                text.resize(Utf8CutPoint(text, width));
            }
            return text;
        }
        case 'N': return NumberText(*static_cast<const double *>(buffer));
        default: return std::to_string(*static_cast<const std::int32_t *>(buffer));
        }
    }

    // " ON CONFLICT …" that writes an inserted row over the row of its key (the table's unique key).
    std::string OverKeys() const {
        std::string text = " ON CONFLICT (";
        for (int i = 0; i < table_.KeyIndexes; ++i)
            text += (i ? ", " : "") + Column(i);
        if (table_.KeyIndexes == table_.FieldCount)
            return text + ") DO NOTHING";
        text += ") DO UPDATE SET ";
        for (int i = table_.KeyIndexes; i < table_.FieldCount; ++i)
            text += (i > table_.KeyIndexes ? ", " : "") + Column(i) + " = EXCLUDED." + Column(i);
        return text;
    }

    // "column = value" for the first n fields of the row, joined by " AND ".
    bool AppendKeyCondition(const pxRecord &record, int n) {
        for (int i = 0; i < n; ++i) {
            auto value = FieldValue(record, i);
            if (!value)
                return false;
            text_ += (i ? " AND " : "") + Column(i) + " = " + Param(std::move(value));
        }
        return true;
    }

    // A list of values as one array parameter of field i's type ("$n::text[]"): however many
    // rows, a statement of a few parameters, which the server parses and plans at once.
    std::string ArrayParam(int i, const std::vector<std::string> &values) { return ArrayParam(table_, i, values); }
    // The same for field i of another table, in this statement.
    std::string ArrayParam(const _pxClass &table, int i, const std::vector<std::string> &values) {
        std::string array = "{";
        for (std::size_t v = 0; v < values.size(); ++v) {
            array += v ? ",\"" : "\"";
            for (char c : values[v]) {
                if (c == '"' || c == '\\')
                    array += '\\';
                array += c;
            }
            array += '"';
        }
        array += '}';
        const char type = table.FieldTypes[i];
        return Param(std::move(array)) + (type == 'A' ? "::text[]" : type == 'N' ? "::double precision[]" : "::integer[]");
    }
    // "unnest(<field 0's values>, ...) AS k(k0, ...)" for the first n fields of rows (values[r][i]);
    // with numbers, each row also has its number, as column n, under another name than k.
    std::string Unnest(const std::vector<std::vector<std::string>> &values, int n, const std::vector<std::string> *numbers = nullptr,
                       const char *name = "k") {
        std::string text = "unnest(";
        for (int i = 0; i < n; ++i) {
            std::vector<std::string> column;
            column.reserve(values.size());
            for (const auto &row : values)
                column.push_back(row[static_cast<std::size_t>(i)]);
            text += (i ? ", " : "") + ArrayParam(i, column);
        }
        if (numbers)
            text += ", " + NumbersParam(*numbers);
        text += std::string(") AS ") + name + "(";
        for (int i = 0; i < n; ++i)
            text += (i ? ", k" : "k") + std::to_string(i);
        return text + (numbers ? ", n)" : ")");
    }
    std::string NumbersParam(const std::vector<std::string> &numbers) {
        std::string array = "{";
        for (std::size_t v = 0; v < numbers.size(); ++v)
            array += (v ? "," : "") + numbers[v];
        return Param(array + "}") + "::integer[]";
    }
    // " t.field0 = k.k0 AND ..." for the first n fields.
    std::string MatchUnnested(int n) const {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += (i ? " AND t." : "t.") + Column(i) + " = k.k" + std::to_string(i);
        return text;
    }

    // The rows' keys, after "FROM <table> t" (join) or "DELETE FROM <table> t": for a key of
    // one field " WHERE t.key = ANY($1)", else joined with the keys unnested, which the server
    // matches by hash or index where a list of ORs is tried on every row. keys holds one.
    void AppendKeyList(const std::vector<std::vector<std::string>> &keys, bool join) {
        const int n = table_.KeyIndexes;
        if (n == 1) {
            std::vector<std::string> column;
            for (const auto &key : keys)
                column.push_back(key[0]);
            text_ += " WHERE t." + Column(0) + " = ANY(" + ArrayParam(0, column) + ")";
            return;
        }
        bool sameFirst = n == 2;
        for (std::size_t r = 1; sameFirst && r < keys.size(); ++r)
            sameFirst = keys[r][0] == keys[0][0];
        if (sameFirst) {
            // One first field for all (a flag, say): the key's index finds each row.
            std::vector<std::string> column;
            for (const auto &key : keys)
                column.push_back(key[1]);
            text_ += " WHERE t." + Column(0) + " = " + Param(keys[0][0]) + " AND t." + Column(1) + " = ANY(" +
                     ArrayParam(1, column) + ")";
            return;
        }
        text_ += (join ? " JOIN " : " USING ") + Unnest(keys, n) + (join ? " ON " : " WHERE ") + MatchUnnested(n);
    }

    // A condition list; false when it can match no row (a field outside the table, a number
    // field compared with a text that is no number).
    bool AppendConditions(const pxConditions &conditions) {
        bool first = true;
        for (const auto &c : conditions) {
            if (c.field < 0 || c.field >= table_.FieldCount)
                return false;
            const char type = table_.FieldTypes[c.field];
            if (c.oneOf) {
                // Each value as an equality compares it; a number field takes the numbers only.
                std::vector<std::string> list;
                for (const std::string &value : c.values)
                    if (type == 'A' || IsDecimal(value, type == 'S'))
                        list.push_back(type == 'A' ? WithoutTrailingBlanks(value) : value);
                if (list.empty())
                    return false;
                text_ += (first ? "" : " AND ") + Column(c.field) + " = ANY(" + ArrayParam(c.field, list) + ")";
                first = false;
                continue;
            }
            if (c.matches) {
                if (type != 'A')
                    return false; // a pattern is matched by texts only
                text_ += (first ? "" : " AND ") + TextAsRead(c.field) + " LIKE " + Param(LikePattern(c.text));
                first = false;
                continue;
            }
            if (type != 'A' && !IsDecimal(c.text, type == 'S')) {
                if (!c.differs)
                    return false;
                text_ += (first ? "TRUE" : ""); // every number differs from it
                first = false;
                continue;
            }
            const std::string value = type == 'A' ? WithoutTrailingBlanks(c.text) : c.text;
            // A missing text reads as blank, so it is compared as one.
            const std::string column = c.differs && type == 'A' ? "COALESCE(" + Column(c.field) + ", '')" : Column(c.field);
            text_ += (first ? "" : " AND ") + column + (c.differs ? " <> " : " = ") + Param(value);
            first = false;
        }
        return true;
    }

    const std::string &Text() const { return text_; }
    const std::vector<Value> &Params() const { return params_; }

    // Text field i as a row of the table holds it: a field's width counts characters here,
    // a row's buffer bytes, so a longer text is cut before the character that would not fit.
    std::string TextAsRead(int i) const {
        const std::string column = Column(i), width = std::to_string(table_.FieldSizes[i]);
        return "(CASE WHEN octet_length(" + column + ") <= " + width + " THEN " + column + " ELSE left(" + column +
               ", (SELECT max(n) FROM generate_series(0, char_length(" + column + ")) AS n WHERE octet_length(left(" +
               column + ", n)) <= " + width + ")) END)";
    }
    // A wildcard pattern as a LIKE pattern (backslash its escape): "*" any run, "?" any one
    // character, every other character itself.
    static std::string LikePattern(const std::string &pattern) {
        std::string like;
        for (char c : pattern) {
            switch (c) {
            case '*': like += '%'; break;
            case '?': like += '_'; break;
            case '%':
            case '_':
            case '\\': like += '\\'; [[fallthrough]];
            default: like += c;
            }
        }
        return like;
    }

private:
    const _pxClass &table_;
    std::string text_;
    std::vector<Value> params_;
};

// "SELECT <every column> FROM <table>", with " WHERE " and the conditions when there are any;
// false when they can match no row.
bool SelectRows(pxSqlStatement &select, const pxConditions &conditions) {
    select << "SELECT " << select.Columns() << " FROM " << select.Table();
    if (conditions.empty())
        return true;
    select << " WHERE ";
    return select.AppendConditions(conditions);
}

// Starts an iteration's query on a query connection of its own, kept in slot; false when it
// could not start (the caller frees the slot).
bool StartOnQuerySlot(int &slot, const pxSqlStatement &select) {
    auto &connections = pxSqlConnections();
    slot = AcquireQueryConnection();
    connections.busy[slot] = true;
    sql::Connection *connection = connections.query[slot].get();
    return connection && connection->start(select.Text(), select.Params());
}

// A row as it came from the server into the row's buffers ("A" without trailing blanks,
// the rest of the buffer cleared). A column counts its width in characters, a buffer in
// bytes: a text that does not fit is cut before a character, never inside one.
void FillField(pxRecord &record, int i, std::string_view text) {
    void *buffer = record.Field(i);
    switch (record.TypeOf(i)) {
    case 'A': {
        const auto size = static_cast<std::size_t>(record.SizeOf(i));
        if (size == 0)
            break;
        const std::string_view value = TrimTrailingBlanks(text);
        std::memset(buffer, 0, size);
        std::memcpy(buffer, value.data(), Utf8CutPoint(value, size - 1));
        break;
    }
    case 'N': {
        double value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        std::memcpy(buffer, &value, sizeof value);
        break;
    }
    default: {
        std::int32_t value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        std::memcpy(buffer, &value, sizeof value);
    }
    }
}

void FillRecord(pxRecord &record, const sql::Row &row) {
    for (int i = 0; i < record.numrecs && i < static_cast<int>(row.size()); ++i)
        FillField(record, i, row[i] ? std::string_view(*row[i]) : std::string_view());
}

// The same from an iteration's row in place (a NULL cell reads as an empty text, as above).
void FillRecord(pxRecord &record, const sql::Cells &row) {
    for (int i = 0; i < record.numrecs && i < row.size(); ++i)
        FillField(record, i, row.text(i));
}

// A field's value as text, as the table engine gives it: numbers without a fraction when
// they have none.
std::string DisplayText(const std::string &value, char type) {
    if (type == 'N') {
        double number = 0;
        std::from_chars(value.data(), value.data() + value.size(), number);
        char text[40];
        const bool whole = std::fabs(number) < 1e15 && number == std::trunc(number);
        std::snprintf(text, sizeof text, whole ? "%.0f" : "%.15g", number);
        return text;
    }
    const std::string text = WithoutTrailingBlanks(value);
    return text.substr(0, Utf8CutPoint(text, kValueMax));
}

// A write of several statements as one: a transaction of its own, or within a run of changes
// (a transaction already open on the connection) a savepoint, so that a refused statement
// undoes this write alone and the run goes on, as on a table file.
class SqlWriteScope {
public:
    explicit SqlWriteScope(sql::Connection &main) : main_(main), nested_(main.inTransaction()) {
        begun_ = main_.execute(nested_ ? "SAVEPOINT px_write" : "BEGIN") >= 0;
    }
    ~SqlWriteScope() { End(false); }
    SqlWriteScope(const SqlWriteScope &) = delete;
    SqlWriteScope &operator=(const SqlWriteScope &) = delete;

    bool Begun() const { return begun_; }
    // Keeps the writes (true when they were kept) or undoes them.
    bool End(bool keep) {
        if (!begun_)
            return false;
        begun_ = false;
        if (keep && main_.execute(nested_ ? "RELEASE SAVEPOINT px_write" : "COMMIT") >= 0)
            return true;
        if (main_.alive()) {
            main_.execute(nested_ ? "ROLLBACK TO SAVEPOINT px_write" : "ROLLBACK");
            if (nested_)
                main_.execute("RELEASE SAVEPOINT px_write");
        }
        return false;
    }

private:
    sql::Connection &main_;
    bool nested_;
    bool begun_ = false;
};

// The table whose run of changes began as a whole run (one run at a time in the program).
const _pxClass *wholeRunTable = nullptr;

// One writing statement: as it is, or within a run of changes behind a savepoint (a refused
// statement would otherwise spoil the whole run; a whole run takes that). The rows it touched,
// or -1.
// refusedState, when given, gets the SQLSTATE of a statement the server refused.
long long ExecuteWrite(sql::Connection &main, const std::string &text, const std::vector<Value> &params,
                       bool wholeRun = false, std::string *refusedState = nullptr, bool keep = false) {
    auto execute = [&] {
        const long long touched = main.execute(text, params, keep);
        if (touched < 0 && refusedState)
            *refusedState = main.lastSqlState();
        return touched;
    };
    if (!main.inTransaction() || wholeRun)
        return execute();
    SqlWriteScope scope(main);
    if (!scope.Begun())
        return -1;
    const long long touched = execute();
    return scope.End(touched >= 0) ? touched : -1;
}

// The server's SQLSTATE for a key that is there already.
constexpr const char *kUniqueViolation = "23505";

// A row's key fields as the server is given them, one text, to find rows the server names by key.
std::optional<std::string> KeyText(const pxSqlStatement &values, const pxRecord &record, int keyFields) {
    std::string key;
    for (int i = 0; i < keyFields; ++i) {
        auto value = values.FieldValue(record, i);
        if (!value)
            return std::nullopt;
        key += *value;
        key += '\x1f';
    }
    return key;
}

} // namespace

// ---- connections ----

sql::Connection *_pxClass::MainConnection(const char *operation) const {
    sql::Connection *main = pxSqlConnections().main.get();
    if (!main)
        std::fprintf(stderr, "pxclass: %s on %s: no connection to the SQL server\n", operation, tableName_.c_str());
    return main;
}

// ---- runs of changes ----

// A run is a transaction on the main connection, so one run at a time in the program.
bool _pxClass::SqlBeginChanges() {
    sql::Connection *main = MainConnection("BeginChanges");
    if (!main)
        return false;
    // Within a unit of work a run is a part of the unit's transaction that can be undone alone.
    if (pxUnit::OnServerOpen())
        return main->execute("SAVEPOINT px_run") >= 0;
    if (main->inTransaction()) {
        std::fprintf(stderr, "pxclass: BeginChanges on %s: another run of changes is open\n", tableName_.c_str());
        return false;
    }
    return main->execute("BEGIN") >= 0;
}

bool BeginWholeChanges(_pxClass &table) {
    if (!table.BeginChanges())
        return false;
    if (table.UsesSql())
        wholeRunTable = &table;
    return true;
}

bool _pxClass::SqlEndChanges(bool keep) {
    if (wholeRunTable == this)
        wholeRunTable = nullptr;
    sql::Connection *main = MainConnection("EndChanges");
    if (!main || !main->inTransaction())
        return false; // the link broke: the server has undone the run
    if (pxUnit::OnServerOpen()) {
        if (keep && main->execute("RELEASE SAVEPOINT px_run") >= 0)
            return true;
        main->execute("ROLLBACK TO SAVEPOINT px_run");
        main->execute("RELEASE SAVEPOINT px_run");
        return false;
    }
    if (keep && !main->transactionFailed() && main->execute("COMMIT") >= 0)
        return true;
    if (main->alive())
        main->execute("ROLLBACK");
    return false;
}

// ---- creation ----

bool _pxClass::SqlCreate() {
    sql::Connection *main = MainConnection("Create");
    if (!main || FieldCount <= 0)
        return false;
    for (char type : FieldTypes)
        if (!type)
            return false;
    auto exists = [&] {
        auto rows = main->query("SELECT to_regclass($1) IS NOT NULL", {quoteIdentifier(tableName_)});
        return rows && !rows->empty() && (*rows)[0][0] == "t";
    };
    if (exists())
        return true;
    pxSqlStatement create(*this);
    create << "CREATE TABLE " << create.Table() << " (";
    for (int i = 0; i < FieldCount; ++i) {
        // Texts compare byte by byte, and numbers are 8-byte floats, as in the table engine:
        // a card number or a privilege mask fits whole.
        const std::string type = FieldTypes[i] == 'A' ? "varchar(" + std::to_string(FieldSizes[i]) + ") COLLATE \"C\""
                                 : FieldTypes[i] == 'N' ? "double precision"
                                                        : "integer";
        create << (i ? ", " : "") << create.Column(i) << " " << type << " NOT NULL";
    }
    create << ")";
    // One unique key per table; index names are the schema's, so each table names its own.
    pxSqlStatement index(*this);
    index << "CREATE UNIQUE INDEX " << quoteIdentifier(tableName_ + "_main") << " ON " << index.Table() << " (";
    for (int i = 0; i < KeyIndexes; ++i)
        index << (i ? ", " : "") << index.Column(i);
    index << ")";
    SqlWriteScope scope(*main);
    const bool made = scope.End(scope.Begun() && main->execute(create.Text()) >= 0 &&
                                (KeyIndexes <= 0 || main->execute(index.Text()) >= 0));
    // The answer is whether the table is there now (another program may have made it
    // meanwhile); a refused creation is a failure, not the success the original always gave.
    return made || exists();
}

// ---- rows by key ----

// "SELECT <every column> FROM <table> WHERE <key field 1> = $1 AND ... ORDER BY <key> LIMIT 1"
// for the first keys key fields: every seek by so many fields has this text, made once.
const std::string &_pxClass::SqlSeekText(int keys) {
    if (sqlSeekTexts_.size() <= static_cast<std::size_t>(keys))
        sqlSeekTexts_.resize(static_cast<std::size_t>(keys) + 1);
    std::string &text = sqlSeekTexts_[static_cast<std::size_t>(keys)];
    if (text.empty()) {
        pxSqlStatement select(*this);
        select << "SELECT " << select.Columns() << " FROM " << select.Table() << " WHERE ";
        for (int i = 0; i < keys; ++i)
            select << (i ? " AND " : "") << select.Column(i) << " = $" << std::to_string(i + 1);
        select << select.KeyOrder() << " LIMIT 1";
        text = select.Text();
    }
    return text;
}

// As on a table file, a key that matches no row answers kRowNotFound and a refused query a
// failure, so a caller can tell the two apart.
bool _pxClass::SqlSeek(pxRecord &record, int n) {
    lastResult_ = dbengine::kFailure;
    sql::Connection *main = MainConnection("Seek");
    if (!main)
        return false;
    const int keys = n <= 0 || n >= KeyIndexes ? KeyIndexes : n;
    pxSqlStatement values(*this);
    std::vector<Value> params;
    for (int i = 0; i < keys; ++i) {
        auto value = values.FieldValue(record, i);
        if (!value) {
            lastResult_ = dbengine::kRowNotFound;
            return false;
        }
        params.push_back(std::move(value));
    }
    bool found = false;
    if (!main->query(
            SqlSeekText(keys), params,
            [&](const sql::Cells &row) {
                if (!found)
                    FillRecord(record, row);
                found = true;
            },
            true))
        return false;
    if (!found) {
        lastResult_ = dbengine::kRowNotFound;
        return false;
    }
    lastResult_ = 0;
    NoteRead(record);
    return true;
}

// Many keys in one query (up to 500 a statement), each answer matched to its keys: a round
// trip for all instead of one a key. A key too long for its field finds nothing, as a seek.
bool _pxClass::SqlFindEach(const std::vector<pxRecord *> &records, std::vector<bool> &found) {
    lastResult_ = dbengine::kFailure;
    sql::Connection *main = MainConnection("FindEach");
    if (!main)
        return false;
    if (records.empty() || KeyIndexes < 1) {
        lastResult_ = 0;
        return true;
    }
    auto keyOf = [this](const pxSqlStatement &values, const pxRecord &record) { return KeyText(values, record, KeyIndexes); };
    constexpr std::size_t kKeysAtOnce = 500;
    for (std::size_t from = 0; from < records.size(); from += kKeysAtOnce) {
        const std::size_t to = std::min(records.size(), from + kKeysAtOnce);
        pxSqlStatement select(*this);
        std::unordered_map<std::string, std::vector<std::size_t>> wanted;
        std::vector<std::vector<std::string>> keys;
        for (std::size_t r = from; r < to; ++r) {
            auto key = keyOf(select, *records[r]);
            if (!key)
                continue;
            auto &same = wanted[*key];
            same.push_back(r);
            if (same.size() > 1)
                continue; // asked once
            keys.emplace_back();
            for (int i = 0; i < KeyIndexes; ++i)
                keys.back().push_back(*select.FieldValue(*records[r], i));
        }
        if (wanted.empty())
            continue;
        select << "SELECT ";
        for (int i = 0; i < FieldCount; ++i)
            select << (i ? ", t." : "t.") << select.Column(i);
        select << " FROM " << select.Table() << " t";
        select.AppendKeyList(keys, true);
        pxScratchRecord answer(*records[from]);
        const bool read = main->query(select.Text(), select.Params(), [&](const sql::Cells &row) {
            FillRecord(answer, row);
            auto key = keyOf(select, answer);
            auto asked = key ? wanted.find(*key) : wanted.end();
            if (asked == wanted.end() || found[asked->second.front()])
                return; // a key has one row
            for (std::size_t r : asked->second) {
                for (int i = 0; i < answer.numrecs; ++i)
                    std::memcpy(records[r]->Field(i), answer.Field(i), static_cast<std::size_t>(answer.SizeOf(i)));
                NoteRead(*records[r]);
                found[r] = true;
            }
        }, true);
        if (!read)
            return false;
    }
    lastResult_ = 0;
    return true;
}

bool _pxClass::SqlInsert(pxRecord &record) {
    lastResult_ = 0;
    sql::Connection *main = MainConnection("Insert");
    if (!main)
        return false;
    pxSqlStatement insert(*this);
    insert << "INSERT INTO " << insert.Table() << " (" << insert.Columns() << ") VALUES (";
    for (int i = 0; i < FieldCount; ++i) {
        auto value = insert.FieldValue(record, i);
        if (!value) {
            std::fprintf(stderr, "pxclass: Insert on %s: key field %d is longer than its field\n", tableName_.c_str(),
                         i + 1);
            return false;
        }
        insert << (i ? ", " : "") << insert.Param(std::move(value));
    }
    insert << ")";
    std::string refused;
    if (ExecuteWrite(*main, insert.Text(), insert.Params(), this == wholeRunTable, &refused) != 1) {
        if (refused == kUniqueViolation)
            lastResult_ = dbengine::kDuplicateKey; // as on a table file
        return false;
    }
    NoteRead(record);
    return true;
}

bool _pxClass::SqlDelete(pxRecord &record) {
    lastResult_ = 0;
    sql::Connection *main = MainConnection("Delete");
    if (!main)
        return false;
    pxSqlStatement remove(*this);
    remove << "DELETE FROM " << remove.Table() << " WHERE ";
    // Only a row that was there and is gone now is a delete; none there answers kRowNotFound,
    // as on a table file.
    const long long touched = remove.AppendKeyCondition(record, KeyIndexes)
                                  ? ExecuteWrite(*main, remove.Text(), remove.Params(), this == wholeRunTable)
                                  : 0;
    if (touched == 0)
        lastResult_ = dbengine::kRowNotFound;
    return touched > 0;
}

// Up to 1000 rows a statement (a row of a few fields is a few parameters, well within the
// server's limit); a statement that touches fewer rows than it names is a refusal.
bool _pxClass::SqlWriteRows(const std::vector<pxRecord *> &rows, bool insert) {
    lastResult_ = 0;
    sql::Connection *main = MainConnection(insert ? "InsertRows" : "DeleteRows");
    if (!main)
        return false;
    constexpr std::size_t kRowsAtOnce = 1000;
    for (std::size_t from = 0; from < rows.size(); from += kRowsAtOnce) {
        const std::size_t to = std::min(rows.size(), from + kRowsAtOnce);
        pxSqlStatement write(*this);
        if (insert) {
            write << "INSERT INTO " << write.Table() << " (" << write.Columns() << ") VALUES ";
            for (std::size_t r = from; r < to; ++r) {
                write << (r > from ? ", (" : "(");
                for (int i = 0; i < FieldCount; ++i) {
                    auto value = write.FieldValue(*rows[r], i);
                    if (!value)
                        return false;
                    write << (i ? ", " : "") << write.Param(std::move(value));
                }
                write << ")";
            }
        } else {
            if (KeyIndexes < 1)
                return false;
            std::vector<std::vector<std::string>> keys;
            for (std::size_t r = from; r < to; ++r) {
                keys.emplace_back();
                for (int i = 0; i < KeyIndexes; ++i) {
                    auto value = write.FieldValue(*rows[r], i);
                    if (!value)
                        return false;
                    keys.back().push_back(std::move(*value));
                }
            }
            write << "DELETE FROM " << write.Table() << " t";
            write.AppendKeyList(keys, false);
        }
        std::string refused;
        const long long touched = ExecuteWrite(*main, write.Text(), write.Params(), this == wholeRunTable, &refused);
        if (touched != static_cast<long long>(to - from)) {
            lastResult_ = refused == kUniqueViolation ? dbengine::kDuplicateKey : dbengine::kRowNotFound;
            return false;
        }
    }
    return true;
}

// One DELETE for all: a row goes only while every field is as given, and the server says
// which went.
bool _pxClass::SqlDeleteRowsAsRead(const std::vector<pxRecord *> &rows, std::vector<bool> &deleted) {
    deleted.assign(rows.size(), false);
    lastResult_ = dbengine::kFailure;
    sql::Connection *main = MainConnection("DeleteRowsAsRead");
    if (!main || KeyIndexes < 1)
        return false;
    pxSqlStatement remove(*this);
    std::unordered_map<std::string, std::vector<std::size_t>> asked;
    std::vector<std::vector<std::string>> values;
    values.reserve(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::vector<std::string> &row = values.emplace_back();
        for (int i = 0; i < FieldCount; ++i) {
            auto value = remove.FieldValue(*rows[r], i);
            if (!value)
                return false;
            row.push_back(std::move(*value));
        }
        asked[*KeyText(remove, *rows[r], KeyIndexes)].push_back(r);
    }
    remove << "DELETE FROM " << remove.Table() << " t USING " << remove.Unnest(values, FieldCount) << " WHERE "
           << remove.MatchUnnested(FieldCount) << " RETURNING ";
    for (int i = 0; i < KeyIndexes; ++i)
        remove << (i ? ", t." : "t.") << remove.Column(i);
    pxScratchRecord gone(*rows.front());
    const bool done = main->query(remove.Text(), remove.Params(), [&](const sql::Cells &row) {
        for (int i = 0; i < KeyIndexes; ++i)
            FillField(gone, i, row.text(i));
        const auto key = KeyText(remove, gone, KeyIndexes);
        if (auto found = key ? asked.find(*key) : asked.end(); found != asked.end())
            for (std::size_t r : found->second)
                deleted[r] = true;
    }, true);
    if (!done)
        return false;
    lastResult_ = 0;
    return true;
}

// One INSERT for all, each row over the row of its key that is there (the table's unique key).
bool _pxClass::SqlPutRows(const std::vector<pxRecord *> &rows) {
    lastResult_ = dbengine::kFailure;
    sql::Connection *main = MainConnection("PutRows");
    if (!main || KeyIndexes < 1)
        return false;
    pxSqlStatement put(*this);
    std::vector<std::vector<std::string>> values;
    values.reserve(rows.size());
    for (pxRecord *record : rows) {
        std::vector<std::string> &row = values.emplace_back();
        for (int i = 0; i < FieldCount; ++i) {
            auto value = put.FieldValue(*record, i);
            if (!value)
                return false;
            row.push_back(std::move(*value));
        }
    }
    put << "INSERT INTO " << put.Table() << " (" << put.Columns() << ") SELECT * FROM " << put.Unnest(values, FieldCount)
        << put.OverKeys();
    if (ExecuteWrite(*main, put.Text(), put.Params(), this == wholeRunTable, nullptr, true) < 0)
        return false;
    lastResult_ = 0;
    return true;
}

// One statement for both: the rows as read go (a DELETE that returns which went) and the rows
// replacing those come over their keys (an INSERT of those the DELETE returned). The parts of a
// statement see one snapshot, so a replacement of the key of a row going would meet that row
// still there: such rows are done as the two statements, together.
bool _pxClass::SqlReplaceRowsAsRead(const std::vector<pxRecord *> &rows, const std::vector<pxRecord *> &with,
                                    std::vector<bool> &replaced) {
    replaced.assign(rows.size(), false);
    lastResult_ = dbengine::kFailure;
    sql::Connection *main = MainConnection("ReplaceRowsAsRead");
    if (!main || KeyIndexes < 1)
        return false;
    pxSqlStatement change(*this);
    std::vector<std::vector<std::string>> olds, news;
    std::vector<std::string> oldNumbers, newNumbers;
    std::unordered_map<std::string, std::vector<std::size_t>> asked;
    std::vector<std::string> newKeys;
    auto valuesOf = [&](const pxRecord &record, std::vector<std::string> &values) {
        for (int i = 0; i < FieldCount; ++i) {
            auto value = change.FieldValue(record, i);
            if (!value)
                return false;
            values.push_back(std::move(*value));
        }
        return true;
    };
    std::unordered_map<std::string, std::vector<std::size_t>> alike; // rows given twice
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (!valuesOf(*rows[r], olds.emplace_back()))
            return false;
        oldNumbers.push_back(std::to_string(r + 1));
        asked[*KeyText(change, *rows[r], KeyIndexes)].push_back(r);
        alike[*KeyText(change, *rows[r], FieldCount)].push_back(r);
        if (!with[r])
            continue;
        if (!valuesOf(*with[r], news.emplace_back()))
            return false;
        newNumbers.push_back(std::to_string(r + 1));
        newKeys.push_back(*KeyText(change, *with[r], KeyIndexes));
    }
    if (std::any_of(newKeys.begin(), newKeys.end(), [&](const std::string &key) { return asked.count(key) != 0; })) {
        SqlWriteScope scope(*main);
        std::vector<pxRecord *> put;
        bool done = scope.Begun() && SqlDeleteRowsAsRead(rows, replaced);
        for (std::size_t r = 0; done && r < rows.size(); ++r)
            if (replaced[r] && with[r])
                put.push_back(with[r]);
        if (done && (put.empty() || SqlPutRows(put)) && scope.End(true)) {
            lastResult_ = 0;
            return true;
        }
        replaced.assign(rows.size(), false);
        lastResult_ = dbengine::kFailure;
        return false;
    }
    change << "WITH gone AS (DELETE FROM " << change.Table() << " t USING "
           << change.Unnest(olds, FieldCount, &oldNumbers) << " WHERE " << change.MatchUnnested(FieldCount)
           << " RETURNING k.n)";
    if (!news.empty()) {
        change << ", put AS (INSERT INTO " << change.Table() << " (" << change.Columns() << ") SELECT ";
        for (int i = 0; i < FieldCount; ++i)
            change << (i ? ", w.k" : "w.k") << std::to_string(i);
        change << " FROM " << change.Unnest(news, FieldCount, &newNumbers, "w")
               << " WHERE w.n IN (SELECT n FROM gone)" << change.OverKeys() << ")";
    }
    change << " SELECT n FROM gone";
    std::vector<std::size_t> gone;
    auto run = [&] {
        return main->query(change.Text(), change.Params(), [&](const sql::Cells &row) {
            const long n = std::strtol(std::string(row.text(0)).c_str(), nullptr, 10);
            if (n >= 1 && n <= static_cast<long>(rows.size()))
                gone.push_back(static_cast<std::size_t>(n - 1));
        }, true);
    };
    bool done = false;
    if (!main->inTransaction() || this == wholeRunTable) {
        done = run();
    } else {
        // Inside another run: behind a savepoint, as a refused statement would spoil the run.
        SqlWriteScope scope(*main);
        done = scope.Begun() && run() && scope.End(true);
    }
    if (!done)
        return false;
    // A row given twice went once: both are told.
    for (std::size_t r : gone)
        for (std::size_t same : alike[*KeyText(change, *rows[r], FieldCount)])
            replaced[same] = true;
    lastResult_ = 0;
    return true;
}

namespace {
int LockRow(sql::Connection &main, const _pxClass &table, pxSqlStatement &select, const pxRecord &keyRecord,
            pxRecord &into);
} // namespace

// The old row goes and the new one comes in one transaction, so a failed insert leaves the
// old row in place. Held to the row as read (asRead), the old row is locked and compared first.
bool _pxClass::SqlReplace(pxRecord &oldRecord, pxRecord &newRecord, bool asRead) {
    lastResult_ = 0;
    sql::Connection *main = MainConnection("Replace");
    if (!main)
        return false;
    SqlWriteScope scope(*main);
    if (!scope.Begun())
        return false;
    if (asRead) {
        pxScratchRecord current(oldRecord);
        pxSqlStatement select(*this);
        const int found = LockRow(*main, *this, select, oldRecord, current);
        if (found == 0)
            lastResult_ = dbengine::kRowNotFound;
        if (found <= 0 || !SameAsRead(current, oldRecord))
            return false;
    }
    pxSqlStatement remove(*this);
    remove << "DELETE FROM " << remove.Table() << " WHERE ";
    if (remove.AppendKeyCondition(oldRecord, KeyIndexes) && main->execute(remove.Text(), remove.Params()) < 0)
        return false;
    return scope.End(SqlInsert(newRecord));
}

bool _pxClass::SqlWriteRow(sql::Connection &main, pxRecord &record) {
    pxSqlStatement update(*this);
    update << "UPDATE " << update.Table() << " SET ";
    for (int i = 0; i < FieldCount; ++i) {
        auto value = update.FieldValue(record, i);
        if (!value)
            return false;
        update << (i ? ", " : "") << update.Column(i) << " = " << update.Param(std::move(value));
    }
    update << " WHERE ";
    // Only a row that is there is written: a key that matches nothing is a failed update.
    const bool written = update.AppendKeyCondition(record, KeyIndexes) &&
                         ExecuteWrite(main, update.Text(), update.Params(), this == wholeRunTable) > 0;
    if (!written && lastResult_ == 0)
        lastResult_ = dbengine::kRowNotFound;
    return written;
}

namespace {

// Reads the row keyRecord's key names into into, locking it until the transaction ends:
// 1 read, 0 no such row, -1 failed.
int LockRow(sql::Connection &main, const _pxClass &table, pxSqlStatement &select, const pxRecord &keyRecord,
            pxRecord &into) {
    select << "SELECT " << select.Columns() << " FROM " << select.Table() << " WHERE ";
    if (!select.AppendKeyCondition(keyRecord, table.KeyIndexes))
        return 0;
    select << " FOR UPDATE";
    auto rows = main.query(select.Text(), select.Params());
    if (!rows)
        return -1;
    if (rows->empty())
        return 0;
    FillRecord(into, rows->front());
    return 1;
}

} // namespace

bool _pxClass::SqlUpdate(pxRecord &record) {
    lastResult_ = 0;
    sql::Connection *main = MainConnection("Update");
    if (!main)
        return false;
    if (!ReadImageApplies(record)) {
        const bool written = SqlWriteRow(*main, record);
        if (written)
            NoteRead(record);
        return written;
    }
    // The row as the table holds it now, locked until the write, against the row as read.
    SqlWriteScope scope(*main);
    if (!scope.Begun())
        return false;
    pxScratchRecord current(record);
    pxSqlStatement select(*this);
    const int found = LockRow(*main, *this, select, record, current);
    if (found == 0)
        lastResult_ = dbengine::kRowNotFound;
    const bool written = scope.End(found > 0 && SameAsRead(current, record) && SqlWriteRow(*main, record));
    if (written)
        NoteRead(record);
    return written;
}

bool _pxClass::SqlModify(pxRecord &record, const std::function<bool(pxRecord &)> &change) {
    lastResult_ = 0;
    sql::Connection *main = MainConnection("Modify");
    if (!main)
        return false;
    SqlWriteScope scope(*main);
    if (!scope.Begun())
        return false;
    pxSqlStatement select(*this);
    const int found = LockRow(*main, *this, select, record, record);
    if (found == 0)
        lastResult_ = dbengine::kRowNotFound;
    if (found > 0)
        NoteRead(record);
    const bool written = scope.End(found > 0 && change(record) && ConfirmNotBlank(record) && SqlWriteRow(*main, record));
    if (written)
        NoteRead(record);
    return written;
}

bool _pxClass::SqlChangeFieldValue(int i, const char *oldText, const char *newText, const pxConditions &conditions) {
    sql::Connection *main = MainConnection("ChangeFieldValue");
    if (!main || i < 0 || i >= FieldCount || FieldTypes[i] != 'A')
        return false;
    std::string newValue = WithoutTrailingBlanks(newText ? newText : "");
    const auto width = static_cast<std::size_t>(FieldSizes[i]);
    if (newValue.size() > width) {
        if (i < KeyIndexes)
            return false;
        newValue.resize(Utf8CutPoint(newValue, width));
    }
    pxSqlStatement change(*this);
    change << "UPDATE " << change.Table() << " SET " << change.Column(i) << " = " << change.Param(newValue)
           << " WHERE " << change.Column(i) << " = " << change.Param(WithoutTrailingBlanks(oldText ? oldText : ""));
    if (!conditions.empty()) {
        change << " AND ";
        if (!change.AppendConditions(conditions))
            return true; // no row can meet them
    }
    return ExecuteWrite(*main, change.Text(), change.Params(), this == wholeRunTable) >= 0;
}

long _pxClass::SqlRecordCount() {
    sql::Connection *main = MainConnection("RecordCount");
    if (!main)
        return 0;
    auto rows = main->query("SELECT count(*) FROM " + quoteIdentifier(tableName_));
    if (!rows || rows->empty() || !(*rows)[0][0])
        return 0;
    return std::stol(*(*rows)[0][0]);
}

// ---- field-value lists ----

bool _pxClass::SqlGetFieldValues(StringList &list, int field, const pxConditions *conditions) {
    sql::Connection *main = MainConnection("GetFieldValues");
    if (!main || field < 0 || field >= FieldCount)
        return false;
    pxSqlStatement select(*this);
    select << "SELECT " << select.Column(field) << " FROM " << select.Table();
    if (conditions && !conditions->empty()) {
        select << " WHERE ";
        if (!select.AppendConditions(*conditions))
            return false;
    }
    select << select.KeyOrder();
    auto rows = main->query(select.Text(), select.Params());
    if (!rows)
        return false;
    for (const auto &row : *rows)
        list.Add(nstring(DisplayText(row[0].value_or(""), FieldTypes[field]).c_str()));
    return !rows->empty();
}

bool _pxClass::SqlGetFieldRows(const std::vector<int> &fields, const pxConditions &conditions,
                               const std::function<void(const std::vector<std::string> &)> &take) {
    lastResult_ = dbengine::kFailure; // a refused query told from rows that match none
    sql::Connection *main = MainConnection("GetFieldRows");
    if (!main || fields.empty() || conditions.empty())
        return false;
    pxSqlStatement select(*this);
    select << "SELECT ";
    for (std::size_t i = 0; i < fields.size(); ++i)
        select << (i ? ", " : "") << select.Column(fields[i]);
    select << " FROM " << select.Table() << " WHERE ";
    if (!select.AppendConditions(conditions)) {
        lastResult_ = dbengine::kAtEnd; // no row can meet them
        return false;
    }
    select << select.KeyOrder();
    std::vector<std::string> texts(fields.size());
    bool any = false;
    if (!main->query(
            select.Text(), select.Params(),
            [&](const sql::Cells &row) {
                for (std::size_t i = 0; i < fields.size(); ++i)
                    texts[i] = DisplayText(std::string(row.text(static_cast<int>(i))), FieldTypes[fields[i]]);
                any = true;
                take(texts);
            },
            true))
        return false;
    lastResult_ = any ? 0 : dbengine::kAtEnd;
    return any;
}

// ---- digests and snapshots ----

bool pxSqlRowsDigest(const std::vector<pxDigestPart> &parts, const std::vector<std::string> &keys, std::string &digest,
                     bool byRange) {
    sql::Connection *main = pxSqlConnections().main.get();
    if (!UsingSql || !main || parts.empty() || keys.empty())
        return false;
    pxSqlStatement select(*parts.front().table);
    // Each part's match of its field with the keys: " = ANY(list)", or " BETWEEN least AND greatest".
    std::vector<std::string> lists(parts.size());
    std::string least, greatest;
    if (byRange) {
        const auto [low, high] = std::minmax_element(keys.begin(), keys.end());
        least = select.Param(*low);
        greatest = select.Param(*high);
    }
    // Each part as its row count and the transactions that wrote its rows (xmin), in order: a
    // row changed or come since is one a later transaction wrote, which no row had before, so
    // the digest tells a change without the rows' texts (whose making costs the server as much
    // as sending them).
    select << "SELECT encode(sha256(convert_to(concat(";
    for (std::size_t p = 0; p < parts.size(); ++p) {
        const pxDigestPart &part = parts[p];
        if (!part.table || part.of >= static_cast<int>(p) || (part.of >= 0 && part.value < 0))
            return false;
        const std::string table = quoteIdentifier(part.table->TableName());
        const std::string field = "t." + quoteIdentifier(part.table->FieldNames[part.field]);
        std::string where;
        if (part.of < 0) {
            if (byRange) {
                if (part.table->FieldTypes[part.field] != 'A')
                    return false; // texts only: their order is the columns' byte order
                lists[p] = " BETWEEN " + least + " AND " + greatest;
            } else {
                // Parts whose fields are of one type share the list: the server reads it once.
                for (std::size_t q = 0; q < p && lists[p].empty(); ++q)
                    if (!lists[q].empty() &&
                        parts[q].table->FieldTypes[parts[q].field] == part.table->FieldTypes[part.field])
                        lists[p] = lists[q];
                if (lists[p].empty())
                    lists[p] = " = ANY(" + select.ArrayParam(*part.table, part.field, keys) + ")";
            }
            where = field + lists[p];
        } else {
            const pxDigestPart &from = parts[static_cast<std::size_t>(part.of)];
            if (from.of >= 0)
                return false;
            where = field + " IN (SELECT s." + quoteIdentifier(from.table->FieldNames[part.value]) + " FROM " +
                    quoteIdentifier(from.table->TableName()) + " s WHERE s." +
                    quoteIdentifier(from.table->FieldNames[from.field]) + lists[part.of] + ")";
        }
        select << (p ? ", '|', " : "") << "(SELECT count(*)::text || ':' || coalesce(string_agg(t.xmin::text, ',' "
               << "ORDER BY t.xmin::text COLLATE \"C\"), '') FROM " << table << " t WHERE " << where << ")";
    }
    select << "), 'UTF8')), 'hex')";
    bool answered = false;
    if (!main->query(select.Text(), select.Params(), [&](const sql::Cells &row) {
            digest = std::string(row.text(0));
            answered = true;
        }, true))
        return false;
    return answered && !digest.empty();
}

bool pxSqlRowsInRange(const _pxClass &table, int field, const std::string &least, const std::string &greatest,
                      long atMost, long &count) {
    sql::Connection *main = pxSqlConnections().main.get();
    if (!UsingSql || !main || atMost < 0)
        return false;
    pxSqlStatement select(table);
    select << "SELECT count(*) FROM (SELECT 1 FROM " << select.Table() << " WHERE " << select.Column(field)
           << " BETWEEN " << select.Param(least) << " AND " << select.Param(greatest) << " LIMIT "
           << std::to_string(atMost) << ") AS x";
    bool answered = false;
    if (!main->query(select.Text(), select.Params(), [&](const sql::Cells &row) {
            count = std::strtol(std::string(row.text(0)).c_str(), nullptr, 10);
            answered = true;
        }, true))
        return false;
    return answered;
}

pxSqlSnapshot::pxSqlSnapshot() {
    sql::Connection *main = pxSqlConnections().main.get();
    if (!UsingSql || !main || main->inTransaction() || pxUnit::OnServerOpen())
        return;
    held_ = main->execute("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY") >= 0;
}

pxSqlSnapshot::~pxSqlSnapshot() {
    if (!held_)
        return;
    sql::Connection *main = pxSqlConnections().main.get();
    if (main && main->inTransaction())
        main->execute("COMMIT");
}

// ---- condition queries and iteration ----

bool _pxClass::SqlFindWhere(pxRecord &record, const pxConditions &conditions) {
    sql::Connection *main = MainConnection("FindWhere");
    if (!main)
        return false;
    pxSqlStatement select(*this);
    select << "SELECT " << select.Columns() << " FROM " << select.Table() << " WHERE ";
    if (!select.AppendConditions(conditions))
        return false;
    select << select.KeyOrder() << " LIMIT 1";
    auto rows = main->query(select.Text(), select.Params());
    if (!rows || rows->empty())
        return false;
    FillRecord(record, rows->front());
    NoteRead(record);
    return true;
}

// An iteration that ends after its last row answers kAtEnd, one the server refused or broke off
// a failure, as on a table file: a caller tells a table without (more) rows from one that could
// not be read.
bool _pxClass::SqlSelectWhere(pxRecord &record, const pxConditions &conditions) {
    SqlSelectEnd(); // one iteration per table object: an earlier one gives up its slot
    lastResult_ = dbengine::kFailure;
    if (!MainConnection("SelectWhere"))
        return false;
    pxSqlStatement select(*this);
    if (!SelectRows(select, conditions)) {
        lastResult_ = dbengine::kAtEnd; // no row can meet them
        return false;
    }
    select << select.KeyOrder();
    if (!StartOnQuerySlot(querySlot_, select)) {
        SqlSelectEnd();
        return false;
    }
    return SqlSelectNext(record);
}

bool _pxClass::SqlSelectNext(pxRecord &record) {
    if (querySlot_ < 0)
        return false;
    sql::Connection *slot = pxSqlConnections().query[querySlot_].get();
    sql::Cells row;
    if (!slot || !slot->next(row)) {
        lastResult_ = slot && !slot->iterationFailed() ? dbengine::kAtEnd : dbengine::kFailure;
        SqlSelectEnd();
        return false;
    }
    lastResult_ = 0;
    FillRecord(record, row);
    NoteRead(record);
    return true;
}

// Frees the iteration's query slot; the rows not read are dropped on the server, so the next
// iteration on the slot starts clean.
void _pxClass::SqlSelectEnd() {
    if (querySlot_ < 0)
        return;
    auto &connections = pxSqlConnections();
    if (querySlot_ < static_cast<int>(connections.query.size())) {
        if (connections.query[querySlot_])
            connections.query[querySlot_]->finish();
        connections.busy[querySlot_] = false;
    }
    querySlot_ = -1;
}

bool _pxClass::SqlFirstRow(pxRecord &record) {
    sql::Connection *main = MainConnection("FirstRow");
    if (!main)
        return false;
    pxSqlStatement select(*this);
    select << "SELECT " << select.Columns() << " FROM " << select.Table() << select.KeyOrder() << " LIMIT 1";
    auto rows = main->query(select.Text(), select.Params());
    if (!rows || rows->empty())
        return false;
    FillRecord(record, rows->front());
    NoteRead(record);
    return true;
}

// The rows one by one from a query connection, as SelectWhere and SelectNext read them.
bool _pxClass::SqlReadRows(pxRecord &record, const pxConditions &conditions, const double *keyRange,
                           const std::function<bool()> &take) {
    SqlSelectEnd(); // one iteration per table object: an earlier one gives up its slot
    lastResult_ = dbengine::kFailure;
    if (!MainConnection("ReadRows"))
        return false;
    pxSqlStatement select(*this);
    if (!SelectRows(select, conditions)) {
        lastResult_ = dbengine::kAtEnd; // no row can meet them
        return true;
    }
    if (keyRange) {
        if (KeyIndexes < 1 || FieldTypes[0] != 'N')
            return false;
        select << (conditions.empty() ? " WHERE " : " AND ") << select.Column(0) << " BETWEEN "
               << select.Param(NumberText(keyRange[0])) << " AND " << select.Param(NumberText(keyRange[1]));
    }
    select << select.KeyOrder();
    if (!StartOnQuerySlot(querySlot_, select)) {
        SqlSelectEnd();
        return false;
    }
    sql::Connection *slot = pxSqlConnections().query[querySlot_].get();
    sql::Cells row;
    bool stopped = false;
    while (!stopped && slot->next(row)) {
        FillRecord(record, row);
        NoteRead(record);
        stopped = !take();
    }
    // A walk the server broke off is a failure, not its end.
    const bool failed = !stopped && slot->iterationFailed();
    lastResult_ = failed ? dbengine::kFailure : stopped ? 0 : dbengine::kAtEnd;
    SqlSelectEnd();
    return !failed;
}

bool _pxClass::SqlFindFirstFlagged(pxRecord &record) {
    sql::Connection *main = MainConnection("FindFirstFlagged");
    if (!main)
        return false;
    int flags = 0;
    while (flags < FieldCount && strcasecmp(FieldNames[flags].c_str(), "Flags") != 0)
        ++flags;
    if (flags == FieldCount)
        return false;
    pxSqlStatement select(*this);
    select << "SELECT " << select.Columns() << " FROM " << select.Table() << " WHERE " << select.Column(flags)
           << " = " << select.Param("A") << " OR " << select.Column(flags) << " = " << select.Param("D")
           << select.KeyOrder() << " LIMIT 1";
    auto rows = main->query(select.Text(), select.Params());
    if (!rows || rows->empty())
        return false;
    FillRecord(record, rows->front());
    NoteRead(record);
    return true;
}
