#pragma once
// Dialogs built from resource tables. Controls are addressed by their numeric ids,
// notifications are dispatched by (control id, notification) to handlers, and a transfer
// buffer carries values in on set-up and out on OK.
//
// A modal run never traps a test: a queued dialog driver runs the dialog instead of the
// modal loop (the driver sets values and presses buttons), and a dialog the driver left
// open is cancelled. Without an operator and without a driver a modal dialog is cancelled
// at once (logged).
#include "platform/ui/dialog_resource.h"
#include "platform/ui/transfer.h"

#include <QDialog>
#include <functional>
#include <map>
#include <utility>

namespace orvessa::ui {

// Scrolled: a scroll bar took a step (ScrollBar::LastCode and GetPosition tell which and where).
enum class Notify { Clicked, Changed, SelectionChanged, DoubleClicked, FocusGained, FocusLost, Scrolled };

class Dialog : public QDialog {
    Q_OBJECT
public:
    Dialog(QWidget *parent, const DialogResource &resource);
    // A registered resource; a missing number gives an empty dialog and a log line.
    Dialog(QWidget *parent, int resourceId);
    ~Dialog() override;

    int resourceId() const { return resourceId_; }

    QWidget *control(int id) const;
    template <typename W> W *control(int id) const { return qobject_cast<W *>(control(id)); }
    // A custom control takes the place (and size) of the placeholder with that id, and sends
    // the notifications its kind sends.
    void adoptControl(int id, QWidget *replacement);
    // Shows or hides a control; a row of controls side by side goes when none of them is shown
    // and comes back with the first.
    void showControl(int id, bool shown);
    // A control of a table that the dialog's own code places (pages laid out by hand): made,
    // named and wired like the laid-out ones, a child of the dialog until placed. A group box is
    // an empty framed section; tabs and section ends give none and say so on stderr.
    QWidget *addControl(const ControlDef &desc);

    // Response table entries.
    void respond(int id, Notify notification, std::function<void()> handler);
    template <typename D> void respond(int id, Notify notification, void (D::*member)()) {
        respond(id, notification, [this, member] { (static_cast<D *>(this)->*member)(); });
    }

    TransferBuffer &transferBuffer() { return transfer_; }

    // Modal run; answers the code the dialog closed with.
    int execute();
    // Modeless: set up and shown; lives until closed.
    void create();
    // Modal for the operator without a modal loop: set up, shown application-modal, and the
    // call returns at once, so the caller's event loop (a server's clock) goes on; closedWith
    // tells the end. A queued driver sees it open and may leave it open, as an operator would.
    // Without an operator and without a driver it is cancelled at once (logged). True while
    // it stays open.
    bool openModal();
    // Asks canClose(); when it agrees, transfers the values out (code IdOk) and closes.
    virtual void closeWindow(int code);
    bool isRunning() const { return running_; }
    int closeCode() const { return closeCode_; }

    // Sends a notification as the control would (also what the controls' signals call).
    void notify(int id, Notify notification);

signals:
    void closedWith(int code);

protected:
    virtual void setupWindow();   // base: values into the controls
    virtual void cleanupWindow(); // once, when the dialog closes
    virtual bool canClose() { return true; }
    virtual void cmOk() { closeWindow(IdOk); }
    virtual void cmCancel() { closeWindow(IdCancel); }
    void reject() override;      // Escape and the close box
    void accept() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override; // a dialog shown directly is set up first

private:
    void build(const DialogResource &resource);
    void wire(int id, QWidget *w);
    void ensureSetUp();
    void finish(int code);

    int resourceId_ = 0;
    std::map<int, QWidget *> controls_;
    std::map<std::pair<int, Notify>, std::function<void()>> handlers_;
    TransferBuffer transfer_;
    bool setUp_ = false;
    bool running_ = false;
    bool cleanedUp_ = false;
    int closeCode_ = 0;
};

// Test side: the next modal run of any dialog calls this driver instead of waiting.
using DialogDriver = std::function<void(Dialog &)>;
void queueDialogDriver(DialogDriver driver);
void clearDialogDrivers();
std::size_t pendingDialogDrivers();

// The control with that id inside any widget tree built by this layer (nullptr if none).
QWidget *findControl(QWidget *root, int id);

} // namespace orvessa::ui
