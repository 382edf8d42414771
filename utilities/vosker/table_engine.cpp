/*
 * Wraps the table engine's properties, verify and rebuild calls so that a failure reaches the user
 * in a box, and stderr, before the caller gets the result code back. The constructor opens a
 * session and the destructor closes it. Verify and Rebuild first look up the table's declaration
 * and pass it along, or null when there is none. The error methods read the engine's last error,
 * so no other engine call may come between a failure and its report.
 */
#include "utilities/vosker/table_engine.h"

#include "platform/ui/message_box.h"
#include "utilities/vosker/declared_tables.h"

#include <QApplication>
#include <QWidget>
#include <cstdio>

using namespace orvessa;

namespace {

// The source file the boxes name, as the utility's own module is called.
constexpr const char *kSourceName = "main";

std::string withPlace(const std::string &text, int line) {
    return text + "\r\n    FileName: '" + kSourceName + "'  Line Number: " + std::to_string(line);
}

QWidget *focusOwner(QWidget *fallback) {
    QWidget *focus = QApplication::focusWidget();
    return focus ? focus->window() : fallback;
}

void log(const std::string &line) { std::fprintf(stderr, "vosker: %s\n", line.c_str()); }

void logFindings(const std::string &table, const std::vector<std::string> &findings) {
    for (const auto &finding : findings)
        log(table + ": " + finding);
}

} // namespace

TTableEngine::TTableEngine(QWidget *owner) : owner_(owner) {
    // A failed open is shown but not passed on. owner_ is already set here, and the box needs it
    // as its fallback parent.
    EngineError(dbengine::Database::open(dbengine::OpenMode::readWrite, database_), __LINE__);
}

TTableEngine::~TTableEngine() {
    // Members are destroyed after this body, so without the explicit reset the session would close
    // only after the engine was shut down.
    database_.reset();
    dbengine::shutdown();
}

dbengine::Result TTableEngine::UtilityError(dbengine::Result result, int line) const {
    if (result == dbengine::kOk)
        return result;
    const auto &error = dbengine::lastError();
    // The last error may belong to an earlier call, so its message and context are used only when
    // its code matches; otherwise the text comes from the result code alone.
    std::string text = error.code == result ? error.message : dbengine::resultText(result);
    for (const auto &context : error.code == result ? error.context : std::vector<std::string>{})
        text += "\r\n    " + context;
    log("TU Error: " + text);
    QApplication::beep();
    ui::messageBox(focusOwner(owner_), withPlace(text, line), "Voskery -- TU Error", ui::BoxOk | ui::BoxIconExclamation);
    return result;
}

dbengine::Result TTableEngine::EngineError(dbengine::Result result, int line) const {
    if (result == dbengine::kOk)
        return result;
    const auto &error = dbengine::lastError();
    const std::string message = error.code == result ? error.message : dbengine::resultText(result);
    char head[96];
    // The high and low bytes are printed in hex as category and code: 8453 is 0x2105 and shows as
    // [21h:5h].
    std::snprintf(head, sizeof head, "  ERROR %i - Cat:Code = [%xh:%xh]\r\n    ", result, result >> 8, result & 0xff);
    std::string text = head + message;
    if (error.code == result)
        for (const auto &context : error.context)
            if (!context.empty())
                text += "\r\n    " + context;
    log("BDE Error: " + text);
    QApplication::beep();
    ui::messageBox(focusOwner(owner_), withPlace(text, line), "Voskery -- BDE Error",
                   ui::BoxOk | ui::BoxIconExclamation);
    return result;
}

dbengine::Result TTableEngine::FillProperties(const std::string &table, dbengine::TableProperties &out) const {
    return UtilityError(dbengine::tableProperties(table, out), __LINE__);
}

dbengine::Result TTableEngine::Verify(const std::string &table, dbengine::VerifyStatus &status) const {
    const auto declared = utilities::DeclaredTable(table);
    dbengine::VerifyReport report;
    const auto r = UtilityError(dbengine::verifyTableStatus(table, declared ? &*declared : nullptr, report), __LINE__);
    if (r == dbengine::kOk) {
        log(table + ": verify status " + std::to_string(static_cast<int>(report.status)));
        logFindings(table, report.findings);
    }
    // Set on failure too, to whatever the report holds, so callers must check the result before
    // they use the status.
    status = report.status;
    return r;
}

dbengine::Result TTableEngine::Rebuild(const std::string &table, const std::string &asideFolder,
                                       const std::function<void(int, int)> &progress) const {
    const auto declared = utilities::DeclaredTable(table);
    dbengine::RebuildRequest request;
    request.declared = declared ? &*declared : nullptr;
    request.asideFolder = asideFolder;
    request.progress = progress;
    dbengine::RebuildOutcome outcome;
    const auto r = dbengine::rebuildTable(table, request, outcome);
    // Logged before the result is looked at, so a failed rebuild leaves its findings on stderr as
    // well.
    logFindings(table, outcome.findings);
    if (r == dbengine::kOk)
        log(table + ": rebuilt; " + std::to_string(outcome.rowsKept) + " rows kept, " +
            std::to_string(outcome.keyViolations) + " key violations, " + std::to_string(outcome.problems) +
            " problem rows, " + std::to_string(outcome.unreadable) + " unreadable; the original is in " +
            outcome.backup);
    return UtilityError(r, __LINE__);
}
