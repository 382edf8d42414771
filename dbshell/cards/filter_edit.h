#pragma once
// An edit that passes every character typed through a keystroke filter, which may refuse it or
// type another in its place; editing keys (Backspace, Ctrl codes) go on unfiltered.
#include "custlib/filtered_edits.h"

namespace orvessa {

struct TCharFilter;

class TFilterEdit : public TFilteredEdit {
    Q_OBJECT
public:
    // The filter is not owned and must outlive the edit.
    TFilterEdit(ui::Dialog *parent, const TCharFilter &filter, int resourceId, int textLimit);
    bool EvChar(QChar c) override;

private:
    const TCharFilter *filter_;
};

} // namespace orvessa
