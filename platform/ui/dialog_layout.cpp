/*
 * Turns a resource table into widgets in one pass over its entries. makeControl() creates a single
 * widget, while Builder decides where it goes: into the current form, a group box, a tab's page
 * area or the button row. Builder keeps its position in a few pointers that section and tab
 * entries move, so the order of the table decides the layout. Addressable widgets are entered in
 * the caller's map as they are named, and the button row is added last, below everything else.
 */
#include "platform/ui/dialog_layout.h"

#include "platform/ui/bitmaps.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/up_down.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QPainter>
#include <QRadioButton>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace orvessa::ui {

namespace {

// Decides two things: whether a preceding label shares the row, and whether the control takes the
// spare width of a side-by-side row.
bool isField(ControlKind k) {
    return k == ControlKind::Edit || k == ControlKind::PasswordEdit || k == ControlKind::MultiLineEdit ||
           k == ControlKind::ComboBox || k == ControlKind::DropDownList || k == ControlKind::ListBox ||
           k == ControlKind::ScrollBar || k == ControlKind::UpDown;
}

bool isButton(ControlKind k) { return k == ControlKind::PushButton || k == ControlKind::DefaultButton; }

// Fields wide enough for their text limit, within sensible bounds.
int fieldWidth(const QWidget *w, const ControlDef &desc) {
    // An explicit width is taken as it is, outside the bounds below.
    if (desc.width > 0)
        return desc.width;
    const int perChar = w->fontMetrics().averageCharWidth();
    // With 7 pixels per character, a limit of 10 gives 86 and is raised to 120, a limit of 100
    // counts as 32 and gives 240, and no limit counts as 24 and gives 184.
    const int chars = desc.textLimit > 0 ? std::min(desc.textLimit, 32) : 24;
    return std::clamp(perChar * chars + 16, 120, 360);
}

QLineEdit *makeEdit(const ControlDef &desc, bool password) {
    auto *e = new QLineEdit(QString::fromStdString(desc.text));
    // An initial text longer than the limit is cut here.
    if (desc.textLimit > 0)
        e->setMaxLength(desc.textLimit);
    e->setReadOnly(desc.style & StyleReadOnly);
    if (password)
        e->setEchoMode(QLineEdit::Password);
    // textEdited fires for the operator's typing only, so the setText() below does not call this
    // slot again, and a text set by the program keeps its case.
    if (desc.style & StyleUpperCase)
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString &t) {
            // setText() moves the cursor to the end; without restoring it, typing in the middle of
            // a word would jump there after one character.
            const int pos = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(pos);
        });
    e->setMinimumWidth(fieldWidth(e, desc));
    return e;
}

QWidget *makePlaceholder(const ControlDef &desc) {
    auto *f = new QFrame;
    if (desc.style & StyleFramed)
        f->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // At least one pixel each way when the table gives no size. The fixed size is also what
    // Dialog::adoptControl() passes on to the control that takes over.
    f->setFixedSize(std::max(desc.width, 1), std::max(desc.height, 1));
    f->setProperty(ControlStyleProperty, desc.style);
    return f;
}

// Applies the styles that belong to one kind; StyleDisabled is left to makeControl(), which
// handles it for all of them.
QWidget *makeControlOfKind(const ControlDef &desc) {
    const QString text = QString::fromStdString(desc.text);
    switch (desc.kind) {
    case ControlKind::Label:
    case ControlKind::Text: {
        auto *l = new QLabel(text);
        if (desc.width > 0)
            l->setMinimumWidth(desc.width);
        if (desc.style & StyleCentred)
            l->setAlignment(Qt::AlignCenter);
        if (desc.style & StyleFramed)
            l->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        return l;
    }
    case ControlKind::Edit: return makeEdit(desc, false);
    case ControlKind::PasswordEdit: return makeEdit(desc, true);
    case ControlKind::MultiLineEdit: {
        auto *p = new QPlainTextEdit(text);
        p->setReadOnly(desc.style & StyleReadOnly);
        // A height below 60, or none at all, becomes 60.
        p->setMinimumSize(fieldWidth(p, desc), std::max(desc.height, 60));
        return p;
    }
    case ControlKind::PushButton:
    case ControlKind::DefaultButton: {
        auto *b = new QPushButton(text);
        b->setDefault(desc.kind == ControlKind::DefaultButton);
        // Short captions get a common width of 80; a longer one keeps the width it needs.
        b->setMinimumWidth(std::max(b->sizeHint().width(), 80));
        return b;
    }
    case ControlKind::CheckBox: return new QCheckBox(text);
    case ControlKind::RadioButton: return new QRadioButton(text);
    case ControlKind::ListBox: {
        auto *l = new ListBox;
        l->SetSorted(desc.style & StyleSorted);
        if (desc.style & StyleMultiSelect)
            l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // As tall as the resource says: a list box does not grow with its lines.
        l->setMinimumSize(fieldWidth(l, desc), std::max(desc.height, 80));
        l->setMaximumHeight(l->minimumHeight());
        return l;
    }
    case ControlKind::ComboBox:
    case ControlKind::DropDownList: {
        auto *c = new ComboBox;
        // The only difference between the two kinds: a ComboBox takes typed text, a DropDownList
        // only a choice.
        c->setEditable(desc.kind == ControlKind::ComboBox);
        c->SetSorted(desc.style & StyleSorted);
        c->LimitText(desc.textLimit);
        c->setMinimumWidth(fieldWidth(c, desc));
        return c;
    }
    case ControlKind::Separator: {
        auto *f = new QFrame;
        f->setFrameStyle(QFrame::HLine | QFrame::Sunken);
        return f;
    }
    case ControlKind::Placeholder: return makePlaceholder(desc);
    case ControlKind::ScrollBar: {
        auto *bar = new ScrollBar;
        bar->setMinimumWidth(desc.width > 0 ? desc.width : 160);
        return bar;
    }
    case ControlKind::UpDown: {
        auto *u = new UpDown;
        u->setMinimumWidth(desc.width > 0 ? desc.width : 80);
        return u;
    }
    case ControlKind::Icon: {
        auto *l = new QLabel;
        l->setPixmap(loadBitmap(desc.text));
        return l;
    }
    // These kinds shape the layout and have no widget of their own here. Callers must expect null
    // for them. The switch has no default, so a compiler can warn when a new kind is not handled.
    case ControlKind::GroupBox:
    case ControlKind::EndGroup:
    case ControlKind::TabControl:
    case ControlKind::EndTabs: break;
    }
    return nullptr;
}

} // namespace

QWidget *makeControl(const ControlDef &desc) {
    QWidget *w = makeControlOfKind(desc);
    if (w && (desc.style & StyleDisabled))
        w->setEnabled(false);
    return w;
}

namespace {

QFormLayout *newForm() {
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Fields widen to fill the form, except those whose size policy is fixed.
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(8);
    return form;
}

// The framed area below a row of tabs, drawn as the style draws a tab widget's pane.
class TabPageArea : public QWidget {
public:
    TabPageArea() { setAttribute(Qt::WA_StyledBackground, false); }

protected:
    // Draws only the frame. initFrom() supplies the rectangle and state, and the shape says that
    // the tabs are above.
    void paintEvent(QPaintEvent *) override {
        QStylePainter painter(this);
        QStyleOptionTabWidgetFrame option;
        option.initFrom(this);
        option.shape = QTabBar::RoundedNorth;
        option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
        painter.drawPrimitive(QStyle::PE_FrameTabWidget, option);
    }
};

// Set on the tab bar and read by tabPageArea(), so code holding only the tab control can find its
// pages' area.
inline constexpr const char *PageAreaProperty = "orvessaPageArea";

// Pictures and icons sit centred on their row (with the controls marked beside them).
void addCentred(QFormLayout *form, QWidget *w) {
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(w);
    row->addStretch();
    // A row added as a layout spans both columns, so the picture is centred on the whole form and
    // not on the field column.
    form->addRow(row);
}

// Lives for one run only. The widgets outlast it because the layouts give them to the dialog or to
// one of its children. The dialog must not have a layout yet, since the constructor installs one.
class Builder {
public:
    Builder(QWidget *dialog, std::map<int, QWidget *> &byId) : byId_(byId) {
        outer_ = new QVBoxLayout(dialog);
        outer_->setContentsMargins(16, 14, 16, 12);
        outer_->setSpacing(10);
        // Keeps the dialog at the size its content asks for, so it shrinks or grows when a row is
        // hidden or shown.
        outer_->setSizeConstraint(QLayout::SetFixedSize);
        column_ = outer_;
    }

    void run(const std::vector<ControlDef> &controls) {
        controls_ = &controls;
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const ControlDef &desc = controls[i];
            if (desc.kind == ControlKind::GroupBox) {
                auto *box = new QGroupBox(QString::fromStdString(desc.text));
                name(box, desc.id);
                // Later rows go into the box because form_ now points at its form. Another group
                // box simply takes over, so sections follow each other and do not nest.
                form_ = newForm();
                box->setLayout(form_);
                column_->addWidget(box);
            } else if (desc.kind == ControlKind::EndGroup) {
                // The next row will start a new form below the box.
                form_ = nullptr;
            } else if (desc.kind == ControlKind::TabControl) {
                beginTabs(desc);
            } else if (desc.kind == ControlKind::EndTabs) {
                endTabs();
            } else if (isButton(desc.kind)) {
                // Set aside wherever they stand in the table and placed at the end of the run.
                buttons_.push_back(name(makeControl(desc), desc.id));
            } else if (desc.kind == ControlKind::Label && i + 1 < controls.size() && isField(controls[i + 1].kind)) {
                auto *label = static_cast<QLabel *>(name(makeControl(desc), desc.id));
                QWidget *field = name(makeControl(controls[i + 1]), controls[i + 1].id);
                // The buddy is the field itself, not the row that may wrap it, so the label's
                // shortcut key focuses the field.
                label->setBuddy(field);
                ++i;
                form().addRow(label, withBeside(field, i));
            } else if (desc.kind == ControlKind::Placeholder || desc.kind == ControlKind::Icon) {
                addCentred(&form(), withBeside(name(makeControl(desc), desc.id), i));
            } else {
                QWidget *w = name(makeControl(desc), desc.id);
                form().addRow(withBeside(w, i));
            }
        }
        // Closes a page area whose EndTabs is absent, before the buttons are added to the dialog's
        // own column.
        endTabs();
        addButtonRow();
    }

private:
    // The control at index at, with the controls marked beside it after it in one row; at moves
    // to the last of them.
    QWidget *withBeside(QWidget *first, std::size_t &at) {
        const auto &controls = *controls_;
        // A control with nothing beside it goes into the form directly, without a wrapping row.
        if (at + 1 >= controls.size() || !(controls[at + 1].style & StyleBeside))
            return first;
        // A widget and not a bare layout, so Dialog::showControl() can hide the row as a whole.
        auto *row = new QWidget;
        row->setProperty(BesideRowProperty, true);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        const bool field = isField(controls[at].kind);
        // A leading field takes the spare width: a scroll bar stretches and its value stays narrow
        // at the right. After any other control the stretch added below takes it, so a radio
        // button and its text stay together at the left.
        line->addWidget(first, field ? 1 : 0);
        while (at + 1 < controls.size() && (controls[at + 1].style & StyleBeside)) {
            ++at;
            // Entries without a widget are skipped but still consumed, so the main loop does not
            // meet them again.
            if (QWidget *w = makeControl(controls[at]))
                line->addWidget(name(w, controls[at].id));
        }
        if (!field)
            line->addStretch(1);
        return row;
    }

    // Creates the form only when a row needs it, so a section boundary with no rows after it
    // leaves no empty form.
    QFormLayout &form() {
        if (!form_) {
            form_ = newForm();
            column_->addLayout(form_);
        }
        return *form_;
    }

    // The tab row sits on top of its page area; sections go on the area until EndTabs.
    void beginTabs(const ControlDef &desc) {
        // Starting new tabs ends a page area still open, so tab controls do not nest.
        endTabs();
        auto *tabs = new QTabBar;
        tabs->setDrawBase(false);
        tabs->setExpanding(false);
        auto *area = new TabPageArea;
        // Stored as QObject pointer, the type tabPageArea() asks the property for; another type
        // here would make it answer null.
        tabs->setProperty(PageAreaProperty, QVariant::fromValue<QObject *>(area));
        auto *sheet = new QVBoxLayout;
        // No gap, so the tabs touch the frame of the area below.
        sheet->setSpacing(0);
        sheet->addWidget(name(tabs, desc.id));
        sheet->addWidget(area);
        outer_->addLayout(sheet);
        pageColumn_ = new QVBoxLayout(area);
        pageColumn_->setContentsMargins(14, 14, 14, 12);
        pageColumn_->setSpacing(10);
        column_ = pageColumn_;
        // Otherwise the next row would land in the form above the tabs.
        form_ = nullptr;
    }

    // Does nothing when no page area is open, so run() and beginTabs() can call it without asking.
    void endTabs() {
        if (!pageColumn_)
            return;
        pageColumn_->addStretch(); // a short page keeps its controls at the top
        pageColumn_ = nullptr;
        column_ = outer_;
        form_ = nullptr;
    }

    QWidget *name(QWidget *w, int id) {
        if (id >= 0) {
            w->setObjectName(QStringLiteral("control%1").arg(id));
            w->setProperty(ControlIdProperty, id);
            // If an id occurs twice in a table, the map keeps the later control.
            byId_[id] = w;
        }
        return w;
    }

    // One button alone is centred; several sit at the right, in table order.
    void addButtonRow() {
        if (buttons_.empty())
            return;
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        // This stretch pushes the buttons to the right; the second one, for a single button,
        // balances it to the centre.
        row->addStretch();
        for (QWidget *b : buttons_)
            row->addWidget(b);
        if (buttons_.size() == 1)
            row->addStretch();
        outer_->addSpacing(4);
        outer_->addLayout(row);
    }

    // Points at the table passed to run(), so withBeside() can look ahead of the current entry.
    const std::vector<ControlDef> *controls_ = nullptr;
    std::map<int, QWidget *> &byId_;
    QVBoxLayout *outer_;
    QVBoxLayout *column_;                 // where sections go: the dialog or a page area
    // Set exactly while a page area is open.
    QVBoxLayout *pageColumn_ = nullptr;
    // Null means that the next row starts a new form in column_.
    QFormLayout *form_ = nullptr;
    std::vector<QWidget *> buttons_;
};

} // namespace

QWidget *tabPageArea(const QWidget *tabControl) {
    if (!tabControl)
        return nullptr;
    // A widget without the property gives an invalid value, which converts to a null pointer and
    // so to a null answer.
    return qobject_cast<QWidget *>(tabControl->property(PageAreaProperty).value<QObject *>());
}

void layOutDialog(QWidget *dialog, const DialogResource &resource, std::map<int, QWidget *> &byId) {
    dialog->setWindowTitle(QString::fromStdString(resource.title));
    Builder(dialog, byId).run(resource.controls);
}

} // namespace orvessa::ui
