// Query-by-example statements, run as SQLite statements whose values are always bound.
#include "platform/dbengine/cursor_impl.h"
#include "platform/dbengine/qbe.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <utility>

namespace orvessa::dbengine {

using namespace detail;

// What prepare() worked out and the execute calls use. The file is borrowed: a selection hands it
// on to its cursor and leaves it null here, and path is kept so that the next execution can borrow
// it again.
struct Statement::Impl {
    OpenMode mode = OpenMode::readWrite;
    std::uint32_t answerKind = 0;
    bool prepared = false;
    bool changes = false; // a CHANGETO query rather than a selection
    std::string path;
    std::unique_ptr<TableFile> file;
    // selection
    std::string condition;
    // Numbered from one in the condition: params[0] is ?1. Values are only appended, so numbers
    // already written into the condition stay right.
    std::vector<BoundValue> params;
    // Set when some condition can hold for no row. That condition is then left out of the text, so
    // the text alone would let too many rows through and the flag must go along with it.
    bool matchesNothing = false;
    // CHANGETO
    int changeField = -1;
    // Its value is what the field must hold now, its newValue what it is to become.
    QbeEntry change;
    std::vector<std::pair<int, std::string>> changeConditions; // field, value the row must hold
};

namespace {

// Letters compare without regard to case. The casts to unsigned char are needed because tolower is
// undefined for negative values, which bytes above 127 can be.
bool sameName(const std::string &a, const std::string &b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A plain decimal number: optional sign, digits, optional fraction. Nothing else.
bool readDecimal(const std::string &text, double &value) {
    // An empty text is safe to index here, as a string's element at its size is a zero character;
    // it then fails for want of digits.
    std::size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0, digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(text[i])))
            ++digits;
        else if (text[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    // Catches "-", "." and "+.", which pass the loop without a digit. Exponents such as "1e5" have
    // already failed in it.
    if (digits == 0)
        return false;
    value = std::strtod(text.c_str(), nullptr);
    return true;
}

// Any point is refused, so "12.0" is no short although its value is whole.
bool readShort(const std::string &text, long long &value) {
    double number;
    if (!readDecimal(text, number) || text.find('.') != std::string::npos)
        return false;
    // A number too long for a long long comes back as the largest or smallest one, which the range
    // test below turns away.
    value = std::strtoll(text.c_str(), nullptr, 10);
    return value >= INT16_MIN && value <= INT16_MAX;
}

// Turns a value text into a bound value of the field's type; false when it cannot be one.
bool boundValueFor(const FieldDesc &field, const std::string &text, BoundValue &value) {
    // Every text fits a text field here, whatever its length; the width is the caller's concern.
    if (field.type == 'A') {
        value.kind = BoundValue::Kind::text;
        value.text = text;
        return true;
    }
    if (field.type == 'N') {
        value.kind = BoundValue::Kind::real;
        return !text.empty() && readDecimal(text, value.real);
    }
    value.kind = BoundValue::Kind::integer;
    return !text.empty() && readShort(text, value.integer);
}

// Only the blank itself is dropped; tabs and other white space stay.
std::string withoutTrailingBlanks(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// "column equals value" for a query. Texts compare without trailing blanks, as the SQL
// server compares them (SQLite's RTRIM collation); where the key's index can take it
// (indexRange), a range around the value keeps that index in use.
std::string equalsCondition(const FieldDesc &field, bool indexRange, const std::string &column, BoundValue value,
                            std::vector<BoundValue> &params) {
    // Numbers need neither range nor collation; the value goes in as the next parameter.
    if (field.type != 'A') {
        params.push_back(std::move(value));
        return column + " = ?" + std::to_string(params.size());
    }
    value.text = withoutTrailingBlanks(value.text);
    // The upper end is the value followed by as many blanks as the field is wide. For width 3 and
    // "ab", the range runs from "ab" to "ab" with three blanks, which takes in every stored form
    // of "ab" with trailing blanks.
    BoundValue upTo = value;
    upTo.text += std::string(static_cast<std::size_t>(field.width), ' ');
    params.push_back(value);
    const std::string bare = "?" + std::to_string(params.size());
    // The parameter is named by number so that range and comparison share one bound value.
    const std::string equal = column + " = " + bare + " COLLATE RTRIM";
    // Blank: a text that is empty or begins with a character above the blank is told at once;
    // only those that may be blanks only go through the collation.
    if (!indexRange && value.text.empty())
        return "(" + column + " = '' OR (" + column + " < '!' AND " + equal + "))";
    if (!indexRange)
        return equal;
    params.push_back(upTo);
    // The range alone is too wide, since "ab" followed by a tab lies in it as well; the collated
    // comparison has the last word.
    return "(" + column + " BETWEEN " + bare + " AND ?" + std::to_string(params.size()) + " AND " + equal + ")";
}

} // namespace

Statement::Statement(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// The file may be null here, after a selection gave it to its cursor.
Statement::~Statement() { returnTableFile(std::move(impl_->file)); }

// The statement takes the database's open mode as it is now; changeSql() refuses changes by it
// later.
Result Database::allocateStatement(std::unique_ptr<Statement> &out) {
    auto impl = std::make_unique<Statement::Impl>();
    impl->mode = state_->mode;
    out.reset(new Statement(std::move(impl)));
    return kOk;
}

// Only the one property is known, and its value is kept as given without a check.
Result Statement::setProperty(std::uint32_t id, std::uint32_t value) {
    if (id != kAnswerKindProperty)
        return fail(kFailure, "Unknown statement property " + std::to_string(id) + ".");
    impl_->answerKind = value;
    return kOk;
}

// Parses the query, borrows its table, matches the entries to the table's fields and then builds
// either a selection's condition or a change. Until all of that has worked the statement counts as
// unprepared, so after a failure an earlier query cannot be executed by mistake.
Result Statement::prepare(const std::string &text) {
    auto &impl = *impl_;
    impl.prepared = false;
    QbeQuery query;
    if (Result r = parseQbe(text, query); r != kOk)
        return r;
    Result r;
    // The file of an earlier query goes back before the new one is borrowed, even when both name
    // the same table.
    returnTableFile(std::move(impl.file));
    impl.file = borrowTableFile(query.path, r);
    if (!impl.file)
        return r;
    impl.path = query.path;
    const auto &fields = impl.file->desc().fields;
    const std::vector<std::string> context{"Table: " + query.path, "Operation: query"};

    // Entries by field number; every field of a selection must be checked. A field held by more
    // than one condition is named again after the table's fields, once per further condition.
    using Kind = QbeEntry::Kind;
    // These are the entries that narrow a selection. A bare check only selects the field, and
    // equals belongs to changes, so neither may share a field with another entry.
    auto isCondition = [](const QbeEntry &e) {
        return e.kind != Kind::none && e.kind != Kind::check && e.kind != Kind::changeTo && e.kind != Kind::equals;
    };
    // The pointers here and in further lead into query.entries, which must not change while they
    // are in use.
    std::vector<const QbeEntry *> byField(fields.size(), nullptr);
    std::vector<std::vector<const QbeEntry *>> further(fields.size());
    for (std::size_t i = 0; i < query.fieldNames.size(); ++i) {
        std::size_t f = 0;
        while (f < fields.size() && !sameName(fields[f].name, query.fieldNames[i]))
            ++f;
        // A second entry for a field is accepted only if both it and the first are conditions;
        // otherwise the query fails just as for an unknown name.
        const bool again = f < fields.size() && byField[f] && isCondition(*byField[f]) && isCondition(query.entries[i]);
        if (f == fields.size() || (byField[f] && !again))
            return fail(kFailure, "The query names field \"" + query.fieldNames[i] + "\", which the table does not have once.",
                        context);
        if (again)
            further[f].push_back(&query.entries[i]);
        else
            byField[f] = &query.entries[i];
    }
    // Each field is counted once, by its first entry. Those four counts decide below which of the
    // two forms the query has.
    int checked = 0, changes = 0, empty = 0, equals = 0;
    for (const QbeEntry *entry : byField) {
        checked += entry && entry->kind != Kind::none && entry->kind != Kind::changeTo && entry->kind != Kind::equals;
        changes += entry && entry->kind == Kind::changeTo;
        equals += entry && entry->kind == Kind::equals;
        empty += !entry || entry->kind == Kind::none;
    }
    bool furtherConditions = false;
    for (const auto &list : further)
        furtherConditions = furtherConditions || !list.empty();
    impl.changeConditions.clear();
    impl.condition.clear();
    impl.params.clear();
    impl.matchesNothing = false;
    // A selection needs an entry of a checking kind for every field. One left empty, or one held
    // by equals, makes the query no selection.
    if (checked == static_cast<int>(fields.size())) {
        impl.changes = false;
        // The index on the key is searched by its leading fields held to one value each: up to
        // and including the first text field (its range ends the search), so a range on a
        // later key field would only cost a comparison per row.
        const int keyCount = impl.file->desc().keyCount;
        // With a key of a short, a text and another text, each held to a value, the first two may
        // use the index: the short leaves this true, the first text makes it false, and the third
        // field is compared without a range.
        bool indexReaches = true;
        for (std::size_t f = 0; f < fields.size(); ++f) {
            const bool keyField = static_cast<int>(f) < keyCount;
            // Taken before the field's own entries change indexReaches, so a text field that ends
            // the search still gets its range.
            const bool indexRange = keyField && indexReaches;
            std::vector<const QbeEntry *> entries{byField[f]};
            entries.insert(entries.end(), further[f].begin(), further[f].end());
            for (const QbeEntry *held : entries) {
                const QbeEntry &entry = *held;
                const bool differs = entry.kind == QbeEntry::Kind::checkDiffers;
                const bool matches = entry.kind == QbeEntry::Kind::checkMatches;
                const bool oneOf = entry.kind == QbeEntry::Kind::checkIn;
                if (keyField)
                    indexReaches = indexReaches && entry.kind != QbeEntry::Kind::check && !differs && !matches &&
                                   !oneOf && fields[f].type != 'A';
                if (entry.kind == QbeEntry::Kind::check)
                    continue;
                // Columns are named by position, c1 for the first field, so a field's name never
                // enters the SQL.
                const std::string column = "c" + std::to_string(f + 1);
                if (oneOf) {
                    // Each value as an equality compares it (texts without trailing blanks); a value
                    // that is no number of a number field matches no row, and no value no row at all.
                    std::string list;
                    // Values that do not suit the field are dropped one by one: for a short field,
                    // "5", "x", "7" leaves two parameters.
                    for (const std::string &text : entry.values) {
                        BoundValue bound;
                        if (!boundValueFor(fields[f], text, bound))
                            continue;
                        if (bound.kind == BoundValue::Kind::text)
                            bound.text = withoutTrailingBlanks(std::move(bound.text));
                        impl.params.push_back(std::move(bound));
                        list += (list.empty() ? "?" : ", ?") + std::to_string(impl.params.size());
                    }
                    if (list.empty()) {
                        // An empty list means no parameter was added either, so skipping the text
                        // keeps the numbering whole.
                        impl.matchesNothing = true;
                        continue;
                    }
                    // The values hold no trailing blank: a text that ends in none is told by the plain
                    // comparison, only the others go through the trailing-blank collation.
                    const std::string in = " IN (" + list + ")";
                    impl.condition += std::string(impl.condition.empty() ? "" : " AND ") +
                                      (fields[f].type != 'A' ? column + in
                                                             : "(" + column + in + " OR (substr(" + column +
                                                                   ", -1) = ' ' AND " + column + " COLLATE RTRIM" + in +
                                                                   "))");
                    continue;
                }
                if (matches) {
                    // A pattern is matched by texts only.
                    if (fields[f].type != 'A') {
                        impl.matchesNothing = true;
                        continue;
                    }
                    BoundValue pattern;
                    pattern.text = entry.value;
                    // wildcard_match is no function of SQLite's own, so the file's connection must
                    // have it registered before this condition is run.
                    impl.params.push_back(std::move(pattern));
                    impl.condition += std::string(impl.condition.empty() ? "" : " AND ") + "wildcard_match(" + column +
                                      ", ?" + std::to_string(impl.params.size()) + ")";
                    continue;
                }
                // Both branches give a temporary string, which the reference keeps alive to the
                // end of this round. A blank check becomes an equality with the empty text.
                const std::string &value = entry.kind == QbeEntry::Kind::checkBlank ? std::string() : entry.value;
                BoundValue bound;
                if (differs) {
                    // A number differs from a text that is no number: no condition then.
                    if (boundValueFor(fields[f], value, bound))
                        impl.condition += std::string(impl.condition.empty() ? "" : " AND ") + "NOT (" +
                                          equalsCondition(fields[f], false, column, bound, impl.params) + ")";
                    continue;
                }
                // Numbers are never blank here, and a text that is no number matches no row.
                if (!boundValueFor(fields[f], value, bound)) {
                    // A blank check on a number field ends here too, because an empty text is no
                    // number.
                    impl.matchesNothing = true;
                    continue;
                }
                impl.condition += (impl.condition.empty() ? "" : " AND ") +
                                  equalsCondition(fields[f], indexRange, column, bound, impl.params);
            }
        }
    } else if (changes == 1 && !furtherConditions && empty + equals == static_cast<int>(fields.size()) - 1) {
        // With four fields, one change, one equals and two left empty pass: 2 + 1 is 3, the fields
        // other than the changed one.
        impl.changes = true;
        for (std::size_t f = 0; f < fields.size(); ++f) {
            if (byField[f] && byField[f]->kind == QbeEntry::Kind::changeTo) {
                impl.changeField = static_cast<int>(f);
                impl.change = *byField[f];
            }
            // Kept as field and text; changeSql() turns them into conditions when the change is
            // run.
            if (byField[f] && byField[f]->kind == QbeEntry::Kind::equals)
                impl.changeConditions.emplace_back(static_cast<int>(f), byField[f]->value);
        }
    } else {
        return fail(kFailure, "The query must check every field, or change one field and name no other but by a value.",
                    context);
    }
    impl.prepared = true;
    return kOk;
}

namespace {

// Values go in by their place in the list, the first as ?1. SQLite copies the texts, so params
// need not outlive the call.
void bindValues(sqlite3_stmt *stmt, const std::vector<BoundValue> &params) {
    int index = 1;
    for (const BoundValue &v : params) {
        if (v.kind == BoundValue::Kind::text)
            sqlite3_bind_text(stmt, index, v.text.data(), static_cast<int>(v.text.size()), SQLITE_TRANSIENT);
        else if (v.kind == BoundValue::Kind::real)
            sqlite3_bind_double(stmt, index, v.real);
        else
            sqlite3_bind_int64(stmt, index, v.integer);
        ++index;
    }
}

// A change's condition and values: ?1 the new value, the condition's own from ?2 on.
struct ChangeSql {
    std::string column, where;
    std::vector<BoundValue> params;
    bool noRow = false; // a value no row can hold
};

// Makes the WHERE text and its values for both kinds of change. When noRow is set the result is
// still success, but column and where may be unfinished, so callers must test it before using
// them.
Result changeSql(Statement::Impl &impl, ChangeSql &out) {
    const std::vector<std::string> context{"Table: " + impl.path, "Operation: change values"};
    if (impl.mode == OpenMode::readOnly || !impl.file->writable())
        return fail(kFailure, "The table cannot be changed: it was opened read-only.", context);
    const FieldDesc &field = impl.file->desc().fields[impl.changeField];
    BoundValue oldValue, newValue;
    // Tested before the old value, so a new value that is no number is an error even if no row
    // could have matched.
    if (!boundValueFor(field, impl.change.newValue, newValue))
        return fail(kFailure, "The new value is not a number: \"" + impl.change.newValue + "\".", context);
    // A text too long for its field is cut, but never in a key field: a cut key would be a
    // different key from the one asked for.
    if (field.type == 'A' && newValue.text.size() > static_cast<std::size_t>(field.width)) {
        if (impl.changeField < impl.file->desc().keyCount)
            return fail(kFailure, "The new value is longer than key field \"" + field.name + "\".", context);
        newValue.text.resize(utf8CutPoint(newValue.text, field.width));
    }
    out.noRow = !boundValueFor(field, impl.change.value, oldValue);
    if (out.noRow)
        return kOk;
    out.column = "c" + std::to_string(impl.changeField + 1);
    // The new value must come first, because runUpdate() writes ?1 for it; equalsCondition() then
    // numbers its own values from ?2.
    out.params = {newValue};
    out.where =
        equalsCondition(field, impl.changeField < impl.file->desc().keyCount, out.column, oldValue, out.params);
    // Each further field must also hold its value, all joined by AND; one that cannot be held
    // means no row matches.
    for (const auto &[f, value] : impl.changeConditions) {
        const FieldDesc &other = impl.file->desc().fields[f];
        BoundValue bound;
        out.noRow = !boundValueFor(other, value, bound);
        if (out.noRow)
            return kOk;
        out.where += " AND " + equalsCondition(other, f < impl.file->desc().keyCount, "c" + std::to_string(f + 1),
                                               bound, out.params);
    }
    return kOk;
}

// The UPDATE; changed counts the rows it changed.
Result runUpdate(Statement::Impl &impl, const ChangeSql &change, int &changed) {
    Result r;
    sqlite3_stmt *stmt = impl.file->statement("UPDATE rows SET " + change.column + " = ?1 WHERE " + change.where, r);
    if (!stmt)
        return r;
    bindValues(stmt, change.params);
    const int rc = sqlite3_step(stmt);
    r = rc == SQLITE_DONE ? kOk : failSqlite(impl.file->db(), rc, impl.path, "change values");
    // Read straight after the step, before another statement on this connection can replace the
    // count. It includes rows that already held the new value.
    changed = r == kOk ? sqlite3_changes(impl.file->db()) : 0;
    // The step's error is reported first, and the reset then ends the statement's hold on the
    // table.
    sqlite3_reset(stmt);
    return r;
}

// The UPDATE runs without a transaction of its own around it, so SQLite makes it one: all rows
// change or none. A condition no row can meet succeeds without touching the file.
Result runChange(Statement::Impl &impl) {
    ChangeSql change;
    if (Result r = changeSql(impl, change); r != kOk || change.noRow)
        return r;
    impl.file->prepareToWrite();
    int changed = 0;
    const Result r = runUpdate(impl, change, changed);
    // The generation moves on only if a row was changed.
    if (changed > 0)
        ++impl.file->generation().value;
    return r;
}

// The rows the change's condition holds, as record buffers: was as they are, now with the new
// value stored as the UPDATE stores it.
Result readRowsToChange(Statement::Impl &impl, const ChangeSql &change, std::vector<std::uint8_t> &was,
                        std::vector<std::uint8_t> &now) {
    TableFile &file = *impl.file;
    Result r;
    sqlite3_stmt *stmt = file.statement("SELECT " + file.columns() + " FROM rows WHERE " + change.where, r);
    if (!stmt)
        return r;
    // The new value is bound as well although this SELECT has no ?1: SQLite counts parameters up
    // to the highest number used, so the slot exists and the others keep their places.
    bindValues(stmt, change.params);
    const auto size = static_cast<std::size_t>(file.layout().recordSize);
    const int fields = static_cast<int>(file.desc().fields.size());
    const BoundValue &newValue = change.params.front();
    // The new value in the form storeValue() takes. Its bytes point into change.params, which must
    // stay as they are until the last row is stored.
    Column value;
    if (newValue.kind == BoundValue::Kind::text) {
        value.type = SQLITE_TEXT;
        value.bytes = newValue.text.data();
        value.size = newValue.text.size();
    } else {
        value.type = newValue.kind == BoundValue::Kind::real ? SQLITE_FLOAT : SQLITE_INTEGER;
        value.number = newValue.kind == BoundValue::Kind::real ? newValue.real : static_cast<double>(newValue.integer);
    }
    // Only the cell checks are used, so the direction given here has no effect.
    RowCheck check(file, true);
    RowValues values;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        values.read(stmt);
        // A damaged row would be noted as other than it is.
        if (!check.cellsFit(values, file.allColumns())) {
            sqlite3_reset(stmt);
            return check.damage();
        }
        // Rows lie end to end, recordSize bytes each, and new bytes start as zero. The row's
        // address is taken after the resize, which may move the buffer.
        was.resize(was.size() + size);
        std::uint8_t *row = was.data() + was.size() - size;
        for (int i = 0; i < fields; ++i)
            storeValue(values[i], file.desc(), file.layout(), row, i);
    }
    r = rc == SQLITE_DONE ? kOk : failSqlite(file.db(), rc, impl.path, "change values");
    sqlite3_reset(stmt);
    now = was;
    // Only the changed field is stored over; the rest of each record stays equal to its
    // counterpart in was, at the same offset.
    for (std::size_t at = 0; at < now.size(); at += size)
        storeValue(value, file.desc(), file.layout(), now.data() + at, impl.changeField);
    return r;
}

// Reads the rows, changes them and passes both states to noted, all in one transaction. With no
// matching row it commits without calling noted.
Result runNotedChange(Statement::Impl &impl, const Statement::ChangeNote &noted) {
    ChangeSql change;
    if (Result r = changeSql(impl, change); r != kOk || change.noRow)
        return r;
    TableFile &file = *impl.file;
    file.prepareToWrite();
    // Takes the write lock before the rows are read, so no other connection can change them
    // between the SELECT and the UPDATE.
    if (Result r = file.exec("BEGIN IMMEDIATE", "change values"); r != kOk)
        return r;
    std::vector<std::uint8_t> was, now;
    int changed = 0;
    Result r = readRowsToChange(impl, change, was, now);
    const std::size_t rows = was.size() / static_cast<std::size_t>(file.layout().recordSize);
    if (r == kOk && rows > 0)
        r = runUpdate(impl, change, changed);
    // Both statements use the same condition, so 3 rows read and 2 changed would mean the buffers
    // do not describe the change; it is then rolled back.
    if (r == kOk && static_cast<std::size_t>(changed) != rows)
        r = fail(kFailure, "The change met other rows than it read.", {"Table: " + impl.path, "Operation: change values"});
    // Called before the commit, so that a change whose undoing could not be kept is never made
    // lasting.
    if (r == kOk && rows > 0 && !noted(was, now))
        r = fail(kFailure, "What undoes the change could not be kept.", {"Table: " + impl.path, "Operation: change values"});
    if (r == kOk)
        r = file.exec("COMMIT", "change values");
    // The rollback's own result is dropped, so the caller gets the failure that led to it.
    if (r != kOk)
        file.exec("ROLLBACK", "change values");
    if (changed > 0)
        ++file.generation().value;
    return r;
}

} // namespace

// A change runs at once and leaves answer null; a selection only sets up a cursor. The statement
// stays prepared and can be executed again.
Result Statement::execute(std::unique_ptr<Cursor> &answer) {
    auto &impl = *impl_;
    answer.reset();
    if (!impl.prepared)
        return fail(kFailure, "The statement has no prepared query.");
    Result r = kOk;
    if (!impl.file)
        impl.file = borrowTableFile(impl.path, r);
    if (!impl.file)
        return r;
    if (impl.changes)
        return runChange(impl);
    auto cursor = std::make_unique<Cursor::Impl>();
    // The cursor owns the file from here on, while condition and parameters are copied, so the
    // statement keeps its own for the next execution.
    cursor->file = std::move(impl.file);
    cursor->answer = true;
    cursor->condition = impl.condition;
    cursor->params = impl.params;
    cursor->matchesNothing = impl.matchesNothing;
    answer.reset(new Cursor(std::move(cursor)));
    return kOk;
}

// Refuses a selection, as there would be nothing to note. Unlike a selection, a change leaves the
// file with the statement, so running it again needs no new borrowing.
Result Statement::executeChange(const ChangeNote &noted) {
    auto &impl = *impl_;
    if (!impl.prepared || !impl.changes)
        return fail(kFailure, "The statement has no prepared change of values.");
    Result r = kOk;
    if (!impl.file)
        impl.file = borrowTableFile(impl.path, r);
    if (!impl.file)
        return r;
    return runNotedChange(impl, noted);
}

} // namespace orvessa::dbengine
