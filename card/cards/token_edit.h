#pragma once
// TokenEdit (dialog 700 "Edit Card"): one card's number, name, status, special flags, card
// groups, limited-use dates and badge. Storing a card writes its row, its card-group rows, the
// two index rows, the misc row and its badge row, and runs the door-card work that reloads the
// card into the doors it can open. Opened by the card list (new, edit, view) or by command 105
// (new). The badge page and the picture are in token_badge.cpp.
#include "common/pxtables/badge.h"
#include "common/pxtables/pxtables.h"
#include "common/strlist.h"
#include "custlib/badging_settings.h"
#include "dbshell/dialogs/edit_dialog.h"
#include "platform/ui/window.h"

#include <memory>
#include <string>

namespace orvessa {

class CardPicture;
namespace ui { class ComboBox; }
class CardUpdate;
class TPictureControl;
class TDateEdit;
class TNameEdit;
class TNumEdit;
class TTabSheet;
class TokenDialog;
struct TokenEditBuffer;

class TokenEdit : public EditDialog {
    Q_OBJECT
public:
    static constexpr int DialogId = 700;
    static constexpr unsigned HelpContext = 64;
    enum Control {
        OverrideId = 100, SpecialBoxId = 101, MasterId = 102, TrackingId = 103, PictureId = 104,
        PrintBadgeId = 106, TemplateId = 107, TemplateLabelId = 108, GetVideoId = 109, GroupListId = 110,
        GroupBoxId = 111, ChangeGroupsId = 112, LimitedBoxId = 113, ExpirationId = 114, ActivationId = 115,
        ExpirationLabelId = 116, ActivationLabelId = 117, MiscInfoId = 118, BadgeMiscId = 119, NameId = 120,
        NextCardId = 122, NumberId = 123, PinId = 125, StatusBoxId = 127, ActiveId = 128, InactiveId = 129,
        ExpiredId = 130, LostId = 131, SuspendedId = 132, TabsId = 133, AttentionId = 134, LoadId = 135
    };
    enum Page { GeneralPage = 0, CardGroupsPage = 1, LimitedUsePage = 2, BadgePage = 3 };
    static constexpr std::uint32_t MiscViewRight = 0x40, MiscEditRight = 0x80;
    static constexpr const char *Attention = "ATTENTION: Limited use not available on all panels.";
    // The badge page's messages to itself, and its timer polling for the end of a capture.
    static constexpr std::uint32_t MsgPrintBadge = ui::MsgUser + 2222, MsgCaptureBadge = ui::MsgUser + 2223;
    static constexpr int CaptureTimerId = 1001, CaptureTimerPeriod = 2000; // ms
    static constexpr const char *RecordNotFound = "IMAGE RECORD NOT FOUND.";
    static constexpr const char *NoImage = "NO IMAGE AVAILABLE.";

    // From the card list: its transfer buffer and its current row (the key is not used).
    TokenEdit(QWidget *parent, const char *key, int mode);
    // Command 105: a new card, no list.
    explicit TokenEdit(QWidget *parent);
    ~TokenEdit() override;

    int CreateControls() override;
    void SetupWindow() override;
    void LoadControls() override;
    int ApplyViewMode() override;
    void SetDefaults() override { LoadDefaults(); }
    bool Validate() override;
    bool SaveRecord() override;
    int WriteRecord(int mode) override;  // StoreRecord
    int SaveFirst(int silent) override;

    void LoadDefaults();
    void SetStatus(char letter);
    std::string StatusLetter() const;
    void FillCardGroups();
    void CmChangeCardGroups();
    void CmNextCard();
    void CmMiscInfo();
    void CmLoad();
    void EvNumberChanged();
    void PageChanged();
    bool IsChanged();
    bool SaveNow(int mode);
    void ControlsToCardRow(pxCardRecord &row);

    // The badge page.
    void CmGetVideo();
    void CmPrintBadge();
    void EvCaptureBadge();
    void EvPrintBadge();
    void EvTimer(int id);
    // The number of the template box's text: its leading one or two digits, "0" for none.
    std::string TemplateNumber() const;
    static std::string TemplateNumber(const std::string &text);
    void ShowPicture(const pxBadgeRecord &row);
    // Kind 0 BMP, 1 PCX; an empty path or RecordNotFound shows that text.
    void LoadPicture(const std::string &path, int kind);
    bool ShowLogo() const;
    void UpdateBadge(const pxCardRecord &stored, const pxCardRecord &row);
    bool BadgeWritten() const { return badgeWritten_; }
    TPictureControl *Picture() const { return picture_; }
    bool CaptureTimerRunning() const { return timers_.running(CaptureTimerId); }

    // Limited use.
    bool CheckLimitedUse();
    void UpdateStatusFromDates();
    bool DatesInOrder();
    bool LimitedUseInEffect() const;
    bool LimitedUseShown() const { return limitedShown_; }

    // The keypad PIN of a number: its value mod 256 plus the keypad index (empty for none).
    static std::string KeypadPin(const std::string &number, int keypadIndex);
    // The template box of the editor and of the defaults: each set [Badge] slot as "<n> - <name>", the
    // wanted text selected when offered, else the first.
    static void FillTemplateBox(ui::ComboBox *box, const TBadgingSettings &badge, const std::string &wanted);
    // The digit string plus one ("999" gives "1000"); empty past the 30 digits of a card number.
    static std::string NextNumber(const std::string &digits);

    const pxCardRecord &StoredRow() const { return stored_; }
    StringList &Members() { return members_; }
    StringList &PendingRemovals() { return removals_; }

protected:
    // Door-card work runs modally with the editor as parent.
    virtual void RunCardWork(CardUpdate &work);
    bool event(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void wireCommands();
    void SetupTabs();
    void ShowPin();
    void refillGroupList();
    void toBuffer();
    void fromBuffer();
    bool AfterStore(const pxCardRecord &old, const pxCardRecord &row);
    void UpdateDoorCards(const pxCardRecord &old, const pxCardRecord &row);
    bool UpdateCardGroups(const pxCardRecord &old, const pxCardRecord &row);
    bool UpdateIndexTables(const pxCardRecord *old, const pxCardRecord &row);
    bool MoveMiscRow(const pxCardRecord &old, const pxCardRecord &row);
    // The fields the field editor wrote for a new card that could not be stored.
    void TakeBackMiscRow(const std::string &number);
    void UpdateDefaultsAfterStore(const pxCardRecord &row);
    void FillBadgePart();
    void FillTemplates();
    void SelectTemplate(const std::string &number);
    void LoadLogo();
    bool HasBadgeRow(const std::string &number) const;
    // Get Video and Print Badge up to the message each posts to the editor.
    void StartBadgeCommand(std::uint32_t message);
    void EnableBadgeButtons(bool on);
    std::string CaptureWindowTitle() const;
    // A refused dependent write: told with the table's name and the engine's number.
    bool reportRefused(const char *table);

    pxCard cards_;
    TokenDialog *list_ = nullptr;
    TokenEditBuffer *buffer_ = nullptr;
    int keypadIndex_ = 0;
    bool miscChanged_ = false;
    bool groupsChanged_ = false;
    bool limitedShown_ = false;
    bool dependentFailed_ = false;
    TNameEdit *name_ = nullptr;
    TNumEdit *number_ = nullptr;
    TDateEdit *activation_ = nullptr;
    TDateEdit *expiration_ = nullptr;
    TTabSheet *tabs_ = nullptr;
    StringList additions_, members_, available_, removals_;
    pxCardRecord stored_;
    TBadgingSettings badgeSettings_;
    TPictureControl *picture_ = nullptr;
    std::unique_ptr<CardPicture> pictures_;
    std::string oldTemplate_ = "0";
    bool badgeWritten_ = false;
    ui::TimerTable timers_{this};
};

// The logged-on operator's privilege mask (0 with nobody logged on).
std::uint32_t LoggedOnRights();

// Dialog 700's status radios: checks the one of the letter (none for another letter), or
// answers the checked one's letter in the order Lost, Suspended, Active, Expired, InActive
// ("" when none is).
void CheckStatusRadio(ui::Dialog &dialog, char letter);
std::string CheckedStatusLetter(const ui::Dialog &dialog);

// The four pages of dialog 700 on its tab sheet; a page without its tab never shows.
void AddCardPages(TTabSheet &tabs, bool limitedUseTab, bool badgeTab);

// Command 105: a new card, once the three card tables agree.
void RunNewCard(QWidget *parent);

} // namespace orvessa
