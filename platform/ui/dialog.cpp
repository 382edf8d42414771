/*
 * Runs dialogs built from resource tables. Construction lays out the controls and connects their
 * signals, so what the operator does arrives at notify(), which calls the registered handler or
 * falls back to the OK and Cancel actions. Values enter the controls once, before the dialog is
 * first shown, and are read back on closing with IdOk, after canClose() has agreed. execute() and
 * openModal() look first for a queued driver, then for an operator, and cancel when there is
 * neither. Closing ends in finish(), which records the code, cleans up and tells listeners.
 */
#include "platform/ui/dialog.h"

#include "platform/ui/dialog_layout.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/operator_presence.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/up_down.h"
#include "platform/uihooks/dialog_drivers.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <cstdio>
#include <mutex>

namespace orvessa::ui {

namespace {

std::mutex resourceMutex;
// Built on first call, so a registration made while other static objects are being constructed
// finds a usable table.
std::map<int, DialogResource> &resourceTable() {
    static std::map<int, DialogResource> table;
    return table;
}

// Copies the table, so the dialog is built from its own data. An unknown id still yields a
// resource carrying that id, with no title and no controls.
DialogResource resourceOrEmpty(int id) {
    if (const DialogResource *r = findDialogResource(id))
        return *r;
    std::fprintf(stderr, "orvessa: dialog resource %d is not registered\n", id);
    return DialogResource{id, {}, {}};
}

} // namespace

void registerDialogResource(const DialogResource &resource) {
    std::lock_guard lock(resourceMutex);
    // emplace leaves an existing entry untouched, so a pointer handed out earlier keeps showing
    // the same table.
    resourceTable().emplace(resource.id, resource);
}

// The pointer is used after the lock is released. That holds because map entries do not move when
// others are added and nothing here erases or overwrites one; adding a removal would break
// callers.
const DialogResource *findDialogResource(int id) {
    std::lock_guard lock(resourceMutex);
    auto it = resourceTable().find(id);
    return it == resourceTable().end() ? nullptr : &it->second;
}

// The queue is the process's one, so a driver queued here also reaches a dialog that a loaded
// library's own copy of this layer runs.
void queueDialogDriver(DialogDriver driver) { uihooks::pushDialogDriver(std::move(driver)); }

void clearDialogDrivers() { uihooks::clearDialogDrivers(); }

std::size_t pendingDialogDrivers() { return uihooks::pendingDialogDrivers(); }

// Searches the descendants, not root itself.
QWidget *findControl(QWidget *root, int id) {
    if (!root)
        return nullptr;
    for (QWidget *w : root->findChildren<QWidget *>())
        if (w->property(ControlIdProperty).toInt() == id && w->property(ControlIdProperty).isValid())
            return w;
    return nullptr;
}

// Only the widgets are built here. Filling them waits for ensureSetUp(), because setupWindow() is
// virtual and a derived override cannot be reached from this constructor.
Dialog::Dialog(QWidget *parent, const DialogResource &resource) : QDialog(parent), resourceId_(resource.id) {
    build(resource);
}

Dialog::Dialog(QWidget *parent, int resourceId) : Dialog(parent, resourceOrEmpty(resourceId)) {}

Dialog::~Dialog() = default;

void Dialog::build(const DialogResource &resource) {
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    layOutDialog(this, resource, controls_);
    for (const auto &[id, w] : controls_)
        wire(id, w);
}

// Each kind of control reports what its Windows counterpart notified.
void Dialog::wire(int id, QWidget *w) {
    // Makes a slot that drops the signal's arguments and carries only id and kind; a handler reads
    // the new value from the control itself.
    auto send = [this, id](Notify n) { return [this, id, n] { notify(id, n); }; };
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        connect(b, &QAbstractButton::clicked, this, send(Notify::Clicked));
    else if (auto *s = qobject_cast<ScrollBar *>(w))
        connect(s, &ScrollBar::scrolled, this, send(Notify::Scrolled));
    else if (auto *u = qobject_cast<UpDown *>(w))
        connect(u, &UpDown::positionChanged, this, send(Notify::Changed));
    else if (auto *e = qobject_cast<QLineEdit *>(w))
        connect(e, &QLineEdit::textChanged, this, send(Notify::Changed));
    else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        connect(p, &QPlainTextEdit::textChanged, this, send(Notify::Changed));
    else if (auto *l = qobject_cast<ListBox *>(w)) {
        connect(l, &ListBox::selChanged, this, send(Notify::SelectionChanged));
        connect(l, &ListBox::lineDoubleClicked, this, send(Notify::DoubleClicked));
    } else if (auto *c = qobject_cast<QComboBox *>(w)) {
        connect(c, &QComboBox::currentIndexChanged, this, send(Notify::SelectionChanged));
        // Choosing another item in an editable box also changes its text, so one choice can send
        // both SelectionChanged and Changed.
        connect(c, &QComboBox::editTextChanged, this, send(Notify::Changed));
    } else if (auto *t = qobject_cast<QTabBar *>(w)) {
        connect(t, &QTabBar::currentChanged, this, send(Notify::SelectionChanged));
    } else if (auto *v = qobject_cast<QAbstractItemView *>(w); v && v->selectionModel()) {
        // Other views (list views) tell of every change of their selection, as they do. Not of
        // the current line: a click moves it before it selects, and the dialog would read the
        // line selected before.
        connect(v->selectionModel(), &QItemSelectionModel::selectionChanged, this, send(Notify::SelectionChanged));
        connect(v, &QAbstractItemView::doubleClicked, this, send(Notify::DoubleClicked));
    }
    w->installEventFilter(this);
}

bool Dialog::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        // The id is read when the event arrives, not when the control was wired, so a control
        // whose property adoptControl() has cleared reports no more focus changes.
        const QVariant id = watched->property(ControlIdProperty);
        if (id.isValid())
            notify(id.toInt(), event->type() == QEvent::FocusIn ? Notify::FocusGained : Notify::FocusLost);
    }
    // The event is only observed and goes on to the base class; swallowing it would keep the
    // control from handling its own focus.
    return QDialog::eventFilter(watched, event);
}

QWidget *Dialog::control(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

// The new control answers for the id from now on: its notifications and focus reach the
// response table, it takes the old one's place in whatever layout held it (a group box, a
// page area), and labels that named the old one name it.
void Dialog::adoptControl(int id, QWidget *replacement) {
    // Must be looked up before the map entry is overwritten below.
    QWidget *old = control(id);
    replacement->setProperty(ControlIdProperty, id);
    replacement->setObjectName(QStringLiteral("control%1").arg(id));
    controls_[id] = replacement;
    wire(id, replacement);
    if (!old || old == replacement) {
        // With no predecessor there is no place to take over; a replacement without a parent goes
        // to the dialog, which then owns it.
        if (!replacement->parentWidget())
            replacement->setParent(this);
        return;
    }
    // The old control lives on until its deferred deletion, so it is silenced first. Clearing the
    // property also keeps findControl() from returning it in place of the new one.
    old->setProperty(ControlIdProperty, QVariant());
    old->removeEventFilter(this);
    old->disconnect(this);
    // The resource's size holds for the new control as it did for the old one.
    replacement->setMinimumSize(replacement->minimumSize().expandedTo(old->minimumSize()));
    // A placeholder has equal minimum and maximum sizes: one of 200 by 100 holds a replacement
    // with a smaller minimum to exactly 200 by 100.
    replacement->setMaximumSize(old->maximumSize());
    replacement->setSizePolicy(old->sizePolicy());
    QWidget *holder = old->parentWidget() ? old->parentWidget() : this;
    // replaceWidget() also searches nested layouts and hands back the old control's layout item,
    // which is ours to delete. It gives null when the old control is in no layout, and then only
    // the parent is set.
    QLayoutItem *item = holder->layout() ? holder->layout()->replaceWidget(old, replacement) : nullptr;
    if (item)
        delete item;
    else
        replacement->setParent(holder);
    for (QLabel *label : findChildren<QLabel *>())
        if (label->buddy() == old)
            label->setBuddy(replacement);
    old->hide();
    // Deferred, since the old control may still have events in progress.
    old->deleteLater();
}

void Dialog::showControl(int id, bool shown) {
    QWidget *w = control(id);
    if (!w)
        return;
    w->setVisible(shown);
    // Only a side-by-side row follows its parts; another parent, such as a group box, keeps its
    // own visibility.
    QWidget *row = w->parentWidget();
    if (!row || !row->property(BesideRowProperty).toBool())
        return;
    bool any = false;
    // isHidden() asks about the part alone. isVisible() would be false for each part of a hidden
    // row, and the row could never come back.
    for (QWidget *part : row->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        any = any || !part->isHidden();
    row->setVisible(any);
}

QWidget *Dialog::addControl(const ControlDef &desc) {
    // makeControl() gives null for a group box, so the box is made here, and its disabled style
    // has to be applied separately below.
    QWidget *w = desc.kind == ControlKind::GroupBox ? new QGroupBox(QString::fromStdString(desc.text)) : makeControl(desc);
    if (!w) {
        // Tabs and the ends of sections are parts of a laid-out table, not controls of their own.
        std::fprintf(stderr, "ui: %s: control %d of kind %d cannot be added alone; it is laid out with its table\n",
                     windowTitle().toStdString().c_str(), desc.id, static_cast<int>(desc.kind));
        return nullptr;
    }
    if (desc.kind == ControlKind::GroupBox && (desc.style & StyleDisabled))
        w->setEnabled(false);
    w->setParent(this);
    // A negative id leaves the control unnamed and unwired; the caller reaches it only through the
    // returned pointer.
    if (desc.id >= 0) {
        w->setObjectName(QStringLiteral("control%1").arg(desc.id));
        w->setProperty(ControlIdProperty, desc.id);
        controls_[desc.id] = w;
        wire(desc.id, w);
    }
    return w;
}

// One handler per id and notification: a second call for the same pair replaces the first.
void Dialog::respond(int id, Notify notification, std::function<void()> handler) {
    handlers_[{id, notification}] = std::move(handler);
}

// A handler takes the place of the default action. With one registered for IdOk and Clicked,
// cmOk() is not called, so that handler must close the dialog itself.
void Dialog::notify(int id, Notify notification) {
    auto it = handlers_.find({id, notification});
    if (it != handlers_.end()) {
        auto handler = it->second; // a handler may replace its own entry
        handler();
        return;
    }
    if (notification != Notify::Clicked)
        return;
    if (id == IdOk)
        cmOk();
    else if (id == IdCancel)
        cmCancel();
}

void Dialog::setupWindow() {
    // Controls are looked up by id at this moment, so those adopted before set-up receive the
    // values.
    transfer_.transfer(TransferDirection::IntoControls, [this](int id) { return control(id); });
}

void Dialog::cleanupWindow() {}

void Dialog::ensureSetUp() {
    if (setUp_)
        return;
    // Set before the call, so a setupWindow() that shows the dialog does not start a second set-up
    // through showEvent().
    setUp_ = true;
    setupWindow();
}

// A refusal by canClose() leaves everything as it was. The values are read before finish(), while
// the dialog is still open.
void Dialog::closeWindow(int code) {
    if (!canClose())
        return;
    if (code == IdOk)
        transfer_.transfer(TransferDirection::OutOfControls, [this](int id) { return control(id); });
    finish(code);
}

// Closes without asking canClose(), so a forced cancel cannot be refused. The code and running_
// are set first, so cleanupWindow() and closedWith listeners already see a closed dialog.
void Dialog::finish(int code) {
    closeCode_ = code;
    running_ = false;
    if (!cleanedUp_) {
        cleanedUp_ = true;
        cleanupWindow();
    }
    // Called on the base directly: going through accept() or reject() would lead back to
    // closeWindow().
    QDialog::done(code);
    emit closedWith(code);
}

void Dialog::showEvent(QShowEvent *event) {
    ensureSetUp();
    QDialog::showEvent(event);
}

// Escape and the close box thus take the same path as the Cancel button, and canClose() can keep
// the dialog open.
void Dialog::reject() { cmCancel(); }
void Dialog::accept() { cmOk(); }

int Dialog::execute() {
    ensureSetUp();
    running_ = true;
    // Taking the driver removes it from the queue, so each one serves a single run.
    if (DialogDriver driver = uihooks::takeDialogDriver()) {
        show();
        // Lets the pending show and layout events run before the driver touches the controls.
        QApplication::processEvents();
        driver(*this);
        // finish() clears running_, so it is still true only if the driver did not close the
        // dialog.
        if (running_) {
            std::fprintf(stderr, "orvessa: dialog \"%s\" left open by its driver; cancelled\n",
                         windowTitle().toLocal8Bit().constData());
            finish(IdCancel);
        }
        return closeCode_;
    }
    if (!hasOperator()) {
        std::fprintf(stderr, "orvessa: dialog \"%s\" cancelled (no operator)\n", windowTitle().toLocal8Bit().constData());
        finish(IdCancel);
        return closeCode_;
    }
    QDialog::exec();
    return closeCode_;
}

void Dialog::create() {
    ensureSetUp();
    running_ = true;
    show();
}

bool Dialog::openModal() {
    ensureSetUp();
    running_ = true;
    DialogDriver driver = uihooks::takeDialogDriver();
    if (!driver && !hasOperator()) {
        std::fprintf(stderr, "orvessa: dialog \"%s\" cancelled (no operator)\n", windowTitle().toLocal8Bit().constData());
        finish(IdCancel);
        return false;
    }
    // Must come before show(): a change of modality has no effect on a visible window.
    setWindowModality(Qt::ApplicationModal);
    show();
    if (driver)
        driver(*this);
    // False when the driver has already closed the dialog; closedWith has then been sent before
    // the caller gets this answer.
    return running_;
}

} // namespace orvessa::ui
