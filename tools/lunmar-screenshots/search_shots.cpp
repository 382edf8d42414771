// The Search Fields dialog of the card list with a pattern, a letter range, a card range and
// the number-first order chosen.
#include "tools/lunmar-screenshots/search_shots.h"

#include "dbshell/cards/search_dialog.h"
#include "tools/screenshot-kit/shot_kit.h"

#include <QAbstractButton>
#include <QTest>

namespace orvessa {

bool SaveSearchScreenshots(QWidget &parent, const QDir &dir) {
    CardSearchSettings settings(CardSearchSettings::CardList);
    settings.namePattern = "A*";
    settings.firstLetter = "A";
    settings.lastLetter = "M";
    settings.cardRange = "100-200";
    settings.sortCode = CardSearchSettings::SortNumberName;
    SearchRecord record{};
    settings.ToRecord(record);
    bool ok = false;
    SearchDialog dialog(&parent, record);
    ui::queueDialogDriver([&](ui::Dialog &d) {
        d.move(parent.x() + 40, parent.y() + 60);
        shots::settle();
        ok = shots::savePicture(d.grab(), dir, "lunmar-search-fields.png");
        QTest::mouseClick(d.control<QAbstractButton>(ui::IdCancel), Qt::LeftButton);
    });
    dialog.execute();
    return ok;
}

} // namespace orvessa
