/*
 * Builds the designer's main window and keeps it in step with the Designer it is given. The
 * constructor lays out the labels and the list, then connects the Designer's signals; viewChanged
 * and jobFinished both lead to refresh, which rereads the layout, record, badge and busy state
 * instead of applying single changes. The window holds no copy of that data beyond what its
 * widgets show. Window state changes go to the trace, and closing gives up a capture and ends the
 * program.
 */
#include "tools/badgedesigner/designer/main_window.h"

#include "custlib/program_window.h"
#include "tools/badgedesigner/designer/designer.h"
#include "tools/badgedesigner/designer/trace.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QVBoxLayout>

namespace badgedesigner {

namespace {

// The preview at half the badge's size: 428 x 270 pixels.
constexpr double kPreviewScale = 0.5;

// Keys and template numbers are formatted with 'f' and no decimals, because the default format
// would turn a key such as 1234567 into 1.23457e+06. A key without a badge row is a normal case
// with its own text.
QString recordText(const Designer &designer) {
    if (!designer.selectedKey())
        return QObject::tr("No record is selected.");
    const QString key = QString::number(*designer.selectedKey(), 'f', 0);
    const auto &row = designer.selectedRow();
    if (!row)
        return QObject::tr("DataKey %1\n(no badge row yet)").arg(key);
    const auto text = [&](BadgeField f) { return QString::fromStdString(row->content.text(f)).trimmed(); };
    // All six values go into one arg call, which fills the places in a single pass, so a name that
    // contains "%3" is shown as typed.
    QString out = QObject::tr("DataKey %1\nName: %2\nCardNumber: %3\nTemplate: %4\nPhotoFile: %5\nChanged: %6")
                      .arg(key, text(BadgeField::Name), text(BadgeField::CardNumber),
                           QString::number(row->templateNumber, 'f', 0), QString::fromStdString(row->photoFile),
                           QString::fromStdString(row->changed));
    // Counts on Field1 to Field8 being consecutive in BadgeField: i = 0 gives Field1, i = 7 gives
    // Field8. Blank fields are left out.
    for (int i = 0; i < 8; ++i)
        if (const QString value = text(static_cast<BadgeField>(static_cast<int>(BadgeField::Field1) + i));
            !value.isEmpty())
            out += QStringLiteral("\nField%1: %2").arg(i + 1).arg(value);
    return out;
}

} // namespace

// The widgets start without a parent; they pass to the window when the layouts holding them are
// attached to it, so nothing here deletes them.
DesignerWindow::DesignerWindow(Designer &designer, Trace &trace)
    : designer_(designer), trace_(trace), layoutPath_(new QLabel), templates_(new QListWidget), record_(new QLabel),
      preview_(new QLabel), status_(new QLabel) {
    setWindowTitle(QString::fromStdString(designer.title()));
    auto *layoutBox = new QGroupBox(tr("Layout"));
    auto *layoutColumn = new QVBoxLayout(layoutBox);
    layoutPath_->setWordWrap(true);
    layoutColumn->addWidget(layoutPath_);
    layoutColumn->addWidget(templates_);
    auto *recordBox = new QGroupBox(tr("Selected record"));
    auto *recordColumn = new QVBoxLayout(recordBox);
    record_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    record_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    recordColumn->addWidget(record_);
    auto *left = new QVBoxLayout;
    left->addWidget(layoutBox, 1);
    left->addWidget(recordBox, 1);
    auto *badgeBox = new QGroupBox(tr("Badge"));
    auto *badgeColumn = new QVBoxLayout(badgeBox);
    // The fixed size also gives refresh a valid preview_->size() to scale to before the window is
    // first shown.
    preview_->setFixedSize(qRound(kCardWidth * kPreviewScale), qRound(kCardHeight * kPreviewScale));
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setFrameShape(QFrame::StyledPanel);
    badgeColumn->addWidget(preview_);
    badgeColumn->addStretch();
    auto *columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addWidget(badgeBox);
    auto *all = new QVBoxLayout(this);
    all->addLayout(columns);
    all->addWidget(status_);
    connect(&designer_, &Designer::titleChanged, this, &QWidget::setWindowTitle);
    connect(&designer_, &Designer::viewChanged, this, &DesignerWindow::refresh);
    connect(&designer_, &Designer::jobFinished, this, &DesignerWindow::refresh);
    refresh();
    // Comes after setWindowTitle because the window is registered under its title. registration_
    // has no value before this line, so isRegistered must not be called earlier in the
    // constructor.
    registration_ = new orvessa::ProgramWindow(this, kWindowClass);
}

bool DesignerWindow::isRegistered() const { return registration_->isRegistered(); }

// Can run any number of times: the list is emptied first, so templates do not pile up, and it
// stays empty when no layout is open.
void DesignerWindow::refresh() {
    templates_->clear();
    if (const auto &layout = designer_.layout()) {
        layoutPath_->setText(QString::fromStdString(designer_.layoutPath()));
        for (const BadgeTemplate &t : layout->templates())
            templates_->addItem(QStringLiteral("%1 - %2").arg(t.number).arg(QString::fromStdString(t.name)));
    } else {
        layoutPath_->setText(tr("No layout is open."));
    }
    record_->setText(recordText(designer_));
    const QImage badge = designer_.preview();
    // A null image means there is no badge. The label shows either a picture or a text, so each
    // branch replaces what the other left.
    if (badge.isNull()) {
        preview_->setPixmap(QPixmap());
        preview_->setText(tr("No badge to show."));
    } else {
        preview_->setPixmap(
            QPixmap::fromImage(badge.scaled(preview_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    status_->setText(designer_.busy() ? tr("Busy with a capture or print.") : tr("Ready."));
}

// Qt sends WindowStateChange for maximising too, so the state is compared with minimised_ and a
// line is traced just when that flips.
void DesignerWindow::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || isMinimized() == minimised_)
        return;
    minimised_ = isMinimized();
    trace_.line(minimised_ ? "main window minimised" : "main window restored");
}

// The capture is abandoned before the event loop is asked to end. Quitting is requested outright,
// so it does not depend on this being the last open window.
void DesignerWindow::closeEvent(QCloseEvent *event) {
    designer_.abandonCapture();
    event->accept();
    QCoreApplication::quit();
}

} // namespace badgedesigner
