#pragma once
// What a report list window of a list dialog or editor tells its dialog: a column title was
// clicked, a row became selected, a row was double-clicked.
namespace orvessa {

struct ListNotification {
    enum Kind { ColumnClick, ItemChanged, DoubleClick };
    Kind kind = ItemChanged;
    int listId = 0;
    int row = -1;    // ItemChanged, DoubleClick
    int column = -1; // ColumnClick
};

} // namespace orvessa
