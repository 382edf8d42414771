#pragma once
// Saves the Operators list and the operator editor as a Master operator sees them
// (lunmar-operators-master.png, lunmar-operator-edit-master.png) and as an operator of limited
// rights does (lunmar-operators-limited.png, lunmar-operator-edit-limited.png, the boxes of the
// rights they lack greyed); false when one could not be saved.
class QDir;

namespace orvessa {

class DataWindow;

bool SaveOperatorShots(DataWindow &window, const QDir &dir);

} // namespace orvessa
