#include "card/schedules/holiday_buttons.h"

namespace orvessa {

namespace {

// Without the right, Edit stays on: it opens the holiday for viewing.
void listButtons(int count, bool right, bool &add, bool &edit, bool &remove) {
    add = count < kHolidaysPerList && right;
    edit = count > 0;
    remove = count > 0 && right;
}

// Into the other list: something to take, room there, and not there already.
bool crossing(int fromCount, int toCount, bool selectionInTo, bool right) {
    if (fromCount == 0 || toCount >= kHolidaysPerList)
        return false;
    return !selectionInTo && right;
}

} // namespace

HolidayButtons HolidayButtonStates(const HolidayListState &s) {
    HolidayButtons b;
    listButtons(s.count1, s.right, b.new1, b.edit1, b.delete1);
    listButtons(s.count2, s.right, b.new2, b.edit2, b.delete2);
    b.moveTo2 = b.mirrorTo2 = crossing(s.count1, s.count2, s.selection1InList2, s.right);
    b.moveTo1 = b.mirrorTo1 = crossing(s.count2, s.count1, s.selection2InList1, s.right);
    return b;
}

} // namespace orvessa
