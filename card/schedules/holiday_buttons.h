#pragma once
// Which buttons of the holiday list are on, as one function of what the two lists show and of
// the operator's right to change holidays; the dialog applies it after every change. A list
// never grows past ten: its New button and the buttons that bring a holiday into it go off.
namespace orvessa {

inline constexpr int kHolidaysPerList = 10;

struct HolidayListState {
    int count1 = 0, count2 = 0;
    // The name selected in list 1 is also in list 2, and the other way round.
    bool selection1InList2 = false, selection2InList1 = false;
    bool right = false;
};

struct HolidayButtons {
    bool new1 = false, edit1 = false, delete1 = false;
    bool new2 = false, edit2 = false, delete2 = false;
    bool moveTo2 = false, mirrorTo2 = false; // "&M&ove Holiday ->", "M&irror Holiday ->"
    bool moveTo1 = false, mirrorTo1 = false; // "<- &Move Holiday", "<- Mi&rror Holiday"

    bool operator==(const HolidayButtons &) const = default;
};

HolidayButtons HolidayButtonStates(const HolidayListState &state);

} // namespace orvessa
