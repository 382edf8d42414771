#pragma once
// The diagnostics dialog (100): the table layer's debug and trace switches and the trace file.
// "&Done" stores them and writes them to section "IOServer", where the table layer reads them
// at the next start; "&Cancel" leaves everything as it was.
#include "platform/ui/dialog.h"

namespace orvessa {

class DiagnosticsDialog : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int kResourceId = 100;
    enum Control { ID_TRACE = 10, ID_DEBUG = 11, ID_TRACE_FILE = 12 };
    static constexpr int kTraceFileEditLength = 19;
    static constexpr std::size_t kTraceFileLength = 128;
    static const ui::DialogResource &Resource();

    explicit DiagnosticsDialog(QWidget *parent);

protected:
    void setupWindow() override;
    void cmOk() override;
};

} // namespace orvessa
