#pragma once
// CardDuplicateDialog (resource 231 "Card Duplicate Record"): asks for the new name and number
// of a card being duplicated, beside the old ones. OK is taken only for a number no card has
// (007 and 7 are one number); the new number takes digits only.
#include "platform/ui/dialog.h"

#include <string>

namespace orvessa {

// The caller's transfer buffer, in the order the controls are made: new name (121), old name
// (104), new number (404), old number (402); 30 characters each.
struct CardDuplicateBuffer {
    std::string newName;
    std::string oldName;
    std::string newNumber;
    std::string oldNumber;
};

class CardDuplicateDialog : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int NewNameId = 121, OldNameId = 104, NewNumberId = 404, OldNumberId = 402;
    static constexpr int HelpContext = 84;
    static constexpr int TextLength = 30;

    CardDuplicateDialog(QWidget *parent, CardDuplicateBuffer &buffer);
    ~CardDuplicateDialog() override;

    // A number already in table "card" (743) or no number at all (741) keeps the dialog open.
    void CmOk();

protected:
    void setupWindow() override;
    void cmOk() override { CmOk(); }
};

} // namespace orvessa
