/*
 * Runs each typed character through the edit's filter, which refuses it, replaces it or lets it
 * pass.
 */
#include "dbshell/cards/filter_edit.h"

#include "dbshell/cards/char_filter.h"

namespace orvessa {

TFilterEdit::TFilterEdit(ui::Dialog *parent, const TCharFilter &filter, int resourceId, int textLimit)
    : TFilteredEdit(parent, resourceId, textLimit), filter_(&filter) {}

bool TFilterEdit::EvChar(QChar c) {
    const char16_t code = c.unicode();
    // Must come before the filter: one with NoneListed for control characters would otherwise
    // refuse Backspace.
    if (code < 0x20 || code == 0x7F)
        return true;
    const int answer = TCharFilter::Apply(*filter_, code);
    if (answer < 0)
        return false;
    if (answer != code)
        InsertInstead(QChar(static_cast<char16_t>(answer)));
    return true;
}

} // namespace orvessa
