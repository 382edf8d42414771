#pragma once
// Owners close their sockets from within handlers that the same sockets' signals called
// (a reader closed on the message it just got). Deleting the emitter there would pull it out
// from under Qt, so such objects go when control is back in the event loop; without an event
// loop no signal can be running, and they go at once.
#include <QAbstractEventDispatcher>
#include <QObject>
#include <memory>

namespace orvessa::ipc::detail {

template <class T> void disposeLater(std::unique_ptr<T> &object) {
    if (!object)
        return;
    object->disconnect(); // none of its signals reaches us any more
    T *raw = object.release();
    if (QAbstractEventDispatcher::instance())
        raw->deleteLater();
    else
        delete raw;
}

} // namespace orvessa::ipc::detail
