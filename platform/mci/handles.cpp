// Handles of windows and notification targets, and the delivery of notices.
#include "platform/mci/layer_state.h"

#include <cstdio>

namespace orvessa::mci {

// A live window keeps one handle: a repeated call finds the existing entry. Entries of destroyed
// windows met before the match are dropped on the way.
Field windowHandle(QWidget *window) {
    if (!window)
        return 0;
    LayerState &layer = LayerState::get();
    for (auto it = layer.windows.begin(); it != layer.windows.end();) {
        if (it->second.isNull()) {
            it = layer.windows.erase(it);
            continue;
        }
        if (it->second == window)
            return it->first;
        ++it;
    }
    // Windows and notification targets draw from this one counter, which starts at 1, so a window
    // and a target do not share a number and 0 stays free to mean none.
    const Field handle = layer.nextHandle++;
    layer.windows.emplace(handle, window);
    return handle;
}

QWidget *windowFromHandle(Field handle) {
    const LayerState &layer = LayerState::get();
    auto it = layer.windows.find(handle);
    // The entry of a destroyed window may still be in the map; its QPointer then yields null.
    return it == layer.windows.end() ? nullptr : it->second.data();
}

NotifyTarget::NotifyTarget(Callback callback) {
    LayerState &layer = LayerState::get();
    handle_ = layer.nextHandle++;
    layer.targets.emplace(handle_, std::move(callback));
}

NotifyTarget::~NotifyTarget() {
    LayerState &layer = LayerState::get();
    layer.targets.erase(handle_);
    // Notices still queued for this target go with it, so none waits for a callback that has
    // ended.
    std::erase_if(layer.pending, [this](const PendingNotice &n) { return n.callback == handle_; });
}

void notifyCaller(Field callback, unsigned deviceId, NotifyStatus status) {
    if (callback == 0)
        return;
    LayerState &layer = LayerState::get();
    if (!layer.targets.count(callback)) {
        std::fprintf(stderr, "orvessa: mci: a notice for device %u goes to no known callback (%lld)\n", deviceId,
                     static_cast<long long>(callback));
        return;
    }
    layer.pending.push_back({callback, deviceId, status});
    // With no call under way nothing else would empty the queue. The scope takes the depth from 0
    // to 1, and its destructor brings it back to 0 and delivers.
    if (layer.callDepth == 0) {
        const CallScope delivery; // outside any call of the layer: delivered at once
    }
}

CallScope::~CallScope() {
    LayerState &layer = LayerState::get();
    if (--layer.callDepth > 0)
        return;
    ++layer.callDepth; // a callback's own commands deliver theirs here, in order
    while (!layer.pending.empty()) {
        const PendingNotice notice = layer.pending.front();
        // Taken off the queue before the callback runs, since the callback may itself add notices
        // or remove some.
        layer.pending.erase(layer.pending.begin());
        auto it = layer.targets.find(notice.callback);
        if (it == layer.targets.end())
            continue;
        const NotifyTarget::Callback callback = it->second; // the callback may end its own target
        callback(notice.deviceId, notice.status);
    }
    --layer.callDepth;
}

} // namespace orvessa::mci
