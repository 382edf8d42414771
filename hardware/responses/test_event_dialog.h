#pragma once
// The Test Response command: a made-up event for a door or point, in the form the I/O server
// reports events, set as the value of the program's "TestEvent" item, so that the stations
// linked to it can try the point's configured response. Nothing goes to the I/O server.
//
// The event being prepared, and whether the station was asked and allowed tests, live for the
// program run: a later opening starts from them.
#include "common/pxtables/pxtables.h"
#include "custlib/pxbox.h"
#include "platform/ui/dialog.h"

#include <QRadioButton>

#include <array>
#include <string>

namespace orvessa {

inline constexpr int kTestEventDialog = 3050;

// Point kinds of an event.
enum TestPointKind { KindDoor = 0, KindInput = 1, KindOutput = 2, KindNone = 3 };

struct TriggerMsg {
    static constexpr const char *TestCard = "1234567";

    std::string response;
    std::string network;
    std::string apm;
    std::string point;
    int pointKind = KindNone;
    int eventCode = 0;
    std::string card;
    std::string text;

    // Response, network@APM@point, code, the clock's time (seconds since 1970, UTC), point kind,
    // card and text, each ended by a carriage return.
    void Format(std::string &event) const;
};

// What lasts from one opening of the dialog to the next, for the program run.
struct TestEventRun {
    TriggerMsg event;
    bool stationChecked = false;
    bool testsAllowed = true;
};
TestEventRun &ProgramTestEventRun();

// One event-kind button and whether it is offered for a door, an input and an output point.
class TrgSimRadButton {
public:
    TrgSimRadButton(ui::Dialog *dialog, int id, bool door, bool input, bool output);

    int Id() const { return id_; }
    QRadioButton *Button() const { return button_; }
    // Unchecked, and enabled only when offered for the kind; answers whether it is.
    bool SetForKind(int kind);

private:
    int id_;
    QRadioButton *button_;
    std::array<bool, 3> offered_;
};

class TrigSimDialog : public ui::Dialog {
    Q_OBJECT
public:
    enum Control {
        ResponseId = 3000, NetworkId = 3001, ApmId = 3002, PointId = 3003, StateGroupId = 3010,
        OpenId = 3011, ClosedId = 3012, CommandedId = 3013, ValidId = 3014, InvalidId = 3015,
        DuressId = 3016, AjarId = 3017, SystemId = 3018, TestId = 510,
    };
    static constexpr const char *ClientRefusal = "Cannot use test events with client.";
    static constexpr const char *StationItem = "TestEvent Started";

    explicit TrigSimDialog(QWidget *parent);
    ~TrigSimDialog() override;

    void SetupWindow();
    void NetworkChanged();
    void ApmChanged();
    void PointChanged();
    void UpdateKind();
    // The kind of the point in the row, from its type and its row in that type's table.
    void FindPointKind(const pxPointRecord &point);
    void CmTest();
    // The event kind of the button: its code, and its response when offered for the point.
    void EvKind(int id);

protected:
    void setupWindow() override { SetupWindow(); }
    bool event(QEvent *event) override;

private:
    void CheckStation();
    void FillApms();
    void FillPoints();
    void ShowResponse(const std::string &response);
    void EnableTest(bool on);

    pxNetwork networks_;
    pxAPM apms_;
    pxPoint points_;
    pxAccessPoint doors_;
    pxInputPoint inputs_;
    pxOutputPoint outputs_;
    pxAccessPointRecord doorRow_;
    pxInputPointRecord inputRow_;
    pxOutputPointRecord outputRow_;

    TpxBox<ui::ComboBox, StringList> *networkBox_;
    TpxBox<ui::ComboBox, StringList> *apmBox_;
    TpxBox<ui::ComboBox, StringList> *pointBox_;
    std::vector<TrgSimRadButton> kinds_; // 3018 back to 3011
    // While the dialog's own code fills and selects, the boxes' notices are its own doing.
    bool filling_ = false;
};

// Menu command 114.
void RunTestEvent(QWidget *parent);

} // namespace orvessa
