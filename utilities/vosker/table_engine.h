#pragma once
// The table utility's side of the table engine: a session, the properties, verify and rebuild
// calls, and the two error boxes ("Voskery -- TU Error" after a table-utility call,
// "Voskery -- BDE Error" after an engine call), each naming the source file and the line of
// the call.
#include "platform/dbengine/dbengine.h"

#include <functional>
#include <memory>
#include <string>

class QWidget;

class TTableEngine {
public:
    // The engine's session (its failure is shown in an engine error box; work goes on).
    explicit TTableEngine(QWidget *owner);
    ~TTableEngine();

    // Shows the utility error box when result is not 0; hands result back.
    orvessa::dbengine::Result UtilityError(orvessa::dbengine::Result result, int line) const;
    orvessa::dbengine::Result EngineError(orvessa::dbengine::Result result, int line) const;

    orvessa::dbengine::Result FillProperties(const std::string &table, orvessa::dbengine::TableProperties &out) const;
    orvessa::dbengine::Result Verify(const std::string &table, orvessa::dbengine::VerifyStatus &status) const;
    // asideFolder: where the backup and the rows left out go.
    orvessa::dbengine::Result Rebuild(const std::string &table, const std::string &asideFolder,
                                      const std::function<void(int, int)> &progress) const;

    TTableEngine(const TTableEngine &) = delete;
    TTableEngine &operator=(const TTableEngine &) = delete;

private:
    QWidget *owner_;
    std::unique_ptr<orvessa::dbengine::Database> database_;
};
