#pragma once
// SearchDialog (resource 616 "Card Search Fields", caption "Search Fields"): edits a card
// list's search fields in the caller's transfer record. OK closes only with a card range of
// digits and "-"; Cancel always closes and leaves the record as it was.
#include "dbshell/cards/search_settings.h"
#include "platform/ui/dialog.h"

#include <string>

namespace orvessa {

class SearchDialog : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int NamePatternId = 197, FirstLetterId = 221, LastLetterId = 223, CardRangeId = 198;
    static constexpr int ByNameId = 218, ByNumberId = 216, ByNameAndNumberId = 224, ByNumberAndNameId = 222;
    static constexpr int SortGroupId = 901, HelpId = 9;
    static constexpr int HelpContext = 85;
    static constexpr int CaptionString = 1035;
    static constexpr int BadCardRange = -2;

    SearchDialog(QWidget *parent, SearchRecord &record);
    ~SearchDialog() override;

    // OK closes only when Validate answers 0.
    void closeWindow(int code) override;
    // Empties blanks-only edits and checks the card range; 0 or an error code.
    virtual int Validate();
    // Puts the focus on the card range with its text selected.
    virtual void ShowError(int code);

protected:
    void setupWindow() override;

private:
    void bindControls();
    void fillRecord(SearchRecord &record) const;

    SearchRecord &record_;
    std::string pattern_, firstLetter_, lastLetter_, cardRange_;
    bool byName_ = false, byNumber_ = false, byNameAndNumber_ = false, byNumberAndName_ = false;
};

} // namespace orvessa
