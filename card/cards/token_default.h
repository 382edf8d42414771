#pragma once
// TokenDefault (dialog 700 in defaults mode): what a new card starts with, kept in [Card]: name,
// number (a fixed number or "+" and the next number), status, the three switches, the
// limited-use dates, at most two card groups and the badge template. The card editor reads the
// same keys for a new card. The picture area shows the company logo.
#include "common/pxtables/pxtables.h"
#include "common/strlist.h"
#include "dbshell/dialogs/edit_dialog.h"

#include <memory>
#include <string>

namespace orvessa {

class CardPicture;
class TDateEdit;
class TNameEdit;
class TPictureControl;
class TPlusNumEdit;
class TTabSheet;

class TokenDefault : public EditDialog {
    Q_OBJECT
public:
    static constexpr unsigned HelpContext = 64;
    static constexpr int TitleCard = 22; // string 1022 "Card"
    static constexpr int MessageTwoGroups = 748, MessageDatesFormat = 751;
    static constexpr const char *DefaultLogo = "C:\\cordex32\\clogo.bmp";

    // The card program's card table, open for the dialog's run.
    TokenDefault(QWidget *parent, pxCard &cards);
    ~TokenDefault() override;

    int CreateControls() override;
    void SetupWindow() override;
    bool Validate() override;
    int ApplyViewMode() override;
    void SetDefaults() override; // LoadDefaults
    int WriteRecord(int mode) override; // StoreRecord
    void PageChanged();

    void ShowPin();
    void EditCardGroups();
    void CmMiscDefaults();
    // 0 BMP, 1 PCX; an empty name changes nothing.
    int LoadLogo(const std::string &file, int type);

    const std::string &FirstGroup() const { return cg1_; }
    const std::string &SecondGroup() const { return cg2_; }
    const CardPicture &Logo() const { return *logo_; }
    TTabSheet *Tabs() const { return tabs_; }

private:
    void fillTemplates();
    void showGroups(const StringList &names);

    pxCard &cards_;
    pxCardGroupName groups_;
    int keypadIndex_ = 0;
    bool badging_ = false;
    std::string cg1_, cg2_;
    TNameEdit *name_ = nullptr;
    TPlusNumEdit *number_ = nullptr;
    TDateEdit *activation_ = nullptr;
    TDateEdit *expiration_ = nullptr;
    TTabSheet *tabs_ = nullptr;
    TPictureControl *picture_ = nullptr;
    std::unique_ptr<CardPicture> logo_;
};

// Command 102 "Card Defaults".
void RunCardDefaults(QWidget *parent);

} // namespace orvessa
