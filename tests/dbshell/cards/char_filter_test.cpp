// The keystroke filter over the definitions its steps are about, and the filter edit that types
// what it answers.
#include "dbshell/cards/char_filter.h"
#include "dbshell/cards/filter_edit.h"
#include "platform/ui/dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvessa;

namespace {

// The filter definitions below keep pointers to these tables, so the tables must outlive every
// copy of a definition; at namespace scope they do. In the map, code 0 takes the first entry and
// the other codes tried take the second.
const char16_t kMap[2] = {u'#', u'*'};
const TCharFilter::Translation kTranslation{{{u'-', TCharFilter::Reject}, {u'a', u'b'}}, 2};
const TCharFilter::CharList kDashOnly{{u'-'}, 1};
const TCharFilter::CharList kTabOnly{{u'\t'}, 1};

// Built on the strict search filter and with mapAll set but no map of its own, so an unchanged 7
// shows that passAll is decided before everything else.
TCharFilter passAll() {
    TCharFilter d = SearchLetterFilter;
    d.passAll = 1;
    d.mapAll = 1;
    return d;
}
// printableOnly is set as well, yet code 0x01 comes out as an asterisk: mapping answers before the
// character tests are reached.
TCharFilter mapAll() {
    TCharFilter d;
    d.mapAll = 1;
    d.map = kMap;
    d.printableOnly = 1;
    return d;
}
TCharFilter translating() {
    TCharFilter d;
    d.translate = 1;
    d.translation = &kTranslation;
    d.printableOnly = 1;
    d.letterDigitMode = TCharFilter::LettersOnly;
    return d;
}
// The case test sees the translated character. a turns into b and is refused as lower case, while
// A has no pair and passes.
TCharFilter translatingUpperOnly() {
    TCharFilter d = translating();
    d.caseMode = TCharFilter::UpperOnly;
    return d;
}
// Digits and the listed dash are the two ways through: 5 and - pass, while the full stop, the
// blank and the letter x are refused.
TCharFilter dashPunctuation() {
    TCharFilter d;
    d.printableOnly = 1;
    d.letterDigitMode = TCharFilter::DigitsOnly;
    d.punctuationMode = TCharFilter::OnlyListed;
    d.punctuationList = &kDashOnly;
    return d;
}
TCharFilter upperOnly() {
    TCharFilter d;
    d.caseMode = TCharFilter::UpperOnly;
    return d;
}
// The list names the exceptions, so the tab on it is refused and the control code 0x01, which is
// not listed, passes.
TCharFilter controlsButTab() {
    TCharFilter d;
    d.controlMode = TCharFilter::AllButListed;
    d.controlList = &kTabOnly;
    return d;
}

} // namespace

TEST(CharFilter, AnswersEachStepOfItsDefinition) {
    struct Case {
        const char *name;
        TCharFilter definition;
        int typed;
        int expected;
    };
    // An expected value of -1 means refused. Code 0xE9 counts as neither letter nor digit, which
    // is why the search filter refuses it and the upper-case test lets it by.
    const Case cases[] = {
        {"search: b", SearchLetterFilter, 'b', 'B'},
        {"search: Q", SearchLetterFilter, 'Q', 'Q'},
        {"search: 7", SearchLetterFilter, '7', -1},
        {"search: blank", SearchLetterFilter, ' ', -1},
        {"search: -", SearchLetterFilter, '-', -1},
        {"search: .", SearchLetterFilter, '.', -1},
        {"search: tab", SearchLetterFilter, '\t', -1},
        {"search: e acute has no class", SearchLetterFilter, 0xE9, -1},
        {"search: control code", SearchLetterFilter, 0x01, -1},
        {"pass all: 7", passAll(), '7', '7'},
        {"pass all: e acute", passAll(), 0xE9, 0xE9},
        {"pass all: 0", passAll(), 0, 0},
        {"map all: 0", mapAll(), 0, '#'},
        {"map all: a", mapAll(), 'a', '*'},
        {"map all: control code", mapAll(), 0x01, '*'},
        {"translation: - rejected before the other tests", translating(), '-', -1},
        {"translation: a becomes b", translating(), 'a', 'b'},
        {"translation: then b is tested (upper case only)", translatingUpperOnly(), 'a', -1},
        {"translation: A untouched", translatingUpperOnly(), 'A', 'A'},
        {"punctuation only -: -", dashPunctuation(), '-', '-'},
        {"punctuation only -: .", dashPunctuation(), '.', -1},
        {"punctuation only -: blank", dashPunctuation(), ' ', -1},
        {"punctuation only -: digit", dashPunctuation(), '5', '5'},
        {"punctuation only -: letter", dashPunctuation(), 'x', -1},
        {"case 1: a", upperOnly(), 'a', -1},
        {"case 1: A", upperOnly(), 'A', 'A'},
        {"case 1: 7", upperOnly(), '7', '7'},
        {"case 1: e acute, no letter", upperOnly(), 0xE9, 0xE9},
        {"control all but tab: tab", controlsButTab(), '\t', -1},
        {"control all but tab: 0x01", controlsButTab(), 0x01, 0x01},
        {"plain definition: DEL", TCharFilter{}, 0x7F, 0x7F},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TCharFilter::Apply(c.definition, c.typed), c.expected) << c.name;

    // The translation's later pair wins; a "to" that is a letter goes on to the case test.
    const TCharFilter::Translation twice{{{u'x', u'y'}, {u'x', u'Z'}}, 2};
    // Searched from the front, x would become y and fail the upper-case test with -1. Searched
    // from the back it becomes Z, which passes.
    TCharFilter d = translatingUpperOnly();
    d.translation = &twice;
    EXPECT_EQ(TCharFilter::Apply(d, 'x'), 'Z') << "last pair searched first";
}

TEST(FilterEdit, TypesWhatTheFilterAnswers) {
    ui::Dialog dialog(nullptr, ui::DialogResource{9610, "Letters", {{221, ui::ControlKind::Edit, "", 0, 1}}});
    auto *edit = new TFilterEdit(&dialog, SearchLetterFilter, 221, 2);
    // The new edit must be the one the dialog finds under id 221, or the test would type into a
    // control that the dialog does not use.
    ASSERT_EQ(dialog.control<QLineEdit>(221), edit);

    struct Case {
        const char *name;
        QString typed;
        QString shown;
    };
    const Case cases[] = {
        {"lower-case letter shown as a capital", "b", "B"},
        {"capital kept", "Q", "Q"},
        {"digit, blank and punctuation refused", "7 -.", ""},
        {"one letter only", "ab", "A"},
        {"refused keys leave the letter", "m7", "M"},
    };
    for (const Case &c : cases) {
        // The field takes one letter, so what a round leaves behind would block the keys of the
        // next.
        edit->clear();
        QTest::keyClicks(edit, c.typed);
        EXPECT_EQ(edit->text(), c.shown) << c.name;
    }
    edit->clear();
    // The event is built by hand so that it carries e acute as its text, and sendEvent delivers it
    // at once, so the field can be read on the next line.
    QKeyEvent eAcute(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QString(QChar(0xE9)));
    QApplication::sendEvent(edit, &eAcute);
    EXPECT_EQ(edit->text(), "") << "e acute refused";
    // Editing keys are not filtered; a selected letter is typed over, changed.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "") << "Backspace";
    edit->setText("A");
    // The field is full with one letter. The selection makes room: z replaces it and arrives as Z.
    edit->selectAll();
    QTest::keyClicks(edit, "z");
    EXPECT_EQ(edit->text(), "Z") << "typed over the selection";
}

// A pasted or dropped letter goes in as typed; anything the filter refuses keeps it all out.
TEST(FilterEdit, PastedAndDroppedTextIsTypedThroughTheFilter) {
    ui::Dialog dialog(nullptr, ui::DialogResource{9610, "Letters", {{221, ui::ControlKind::Edit, "", 0, 1}}});
    auto *edit = new TFilterEdit(&dialog, SearchLetterFilter, 221, 2);

    struct Case {
        QString put;
        QString shown;
    };
    // b would pass by itself, but the line break after it keeps the whole text out. In ab both
    // letters suit the filter, so A goes in and the length limit stops the second.
    const Case cases[] = {{"b", "B"}, {"Q", "Q"}, {"7", ""}, {"-", ""}, {"b\n", ""}, {"\t", ""}, {"ab", "A"}};
    for (const Case &c : cases) {
        edit->clear();
        QApplication::clipboard()->setText(c.put);
        edit->paste();
        EXPECT_EQ(edit->text().toStdString(), c.shown.toStdString()) << "pasted " << c.put.toStdString();

        edit->clear();
        // The drop event holds a pointer to this object, so it is declared first and lives until
        // the event has been handled.
        QMimeData data;
        data.setText(c.put);
        QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // event is public in QObject whatever access the edit's own class gives it, and being
        // virtual it still reaches the edit's handling.
        static_cast<QObject *>(edit)->event(&drop);   // delivered by the application only in a drag
        EXPECT_EQ(edit->text().toStdString(), c.shown.toStdString()) << "dropped " << c.put.toStdString();
    }
}
