/*
 * Keeps two separate tables of painters, by number and by name, and runs the matching painter anew
 * on each load; no finished picture is kept here.
 */
#include "platform/ui/bitmaps.h"

#include <map>
#include <mutex>

namespace orvessa::ui {

namespace {
std::mutex bitmapMutex;
std::map<int, BitmapPainter> &byNumber() {
    static std::map<int, BitmapPainter> m;
    return m;
}
std::map<std::string, BitmapPainter> &byName() {
    static std::map<std::string, BitmapPainter> m;
    return m;
}
template <typename Map, typename Key> QPixmap paint(Map &map, const Key &key) {
    BitmapPainter painter;
    {
        // The lock covers only lookup and copy, so a painter can load or register other bitmaps
        // without deadlocking.
        std::lock_guard lock(bitmapMutex);
        auto it = map.find(key);
        if (it == map.end())
            return {};
        painter = it->second;
    }
    return painter();
}
} // namespace

void registerBitmap(int id, BitmapPainter painter) {
    std::lock_guard lock(bitmapMutex);
    // emplace leaves an existing entry alone, which is what makes the first painter win.
    byNumber().emplace(id, std::move(painter));
}

void registerBitmap(const std::string &name, BitmapPainter painter) {
    std::lock_guard lock(bitmapMutex);
    byName().emplace(name, std::move(painter));
}

QPixmap loadBitmap(int id) { return paint(byNumber(), id); }
QPixmap loadBitmap(const std::string &name) { return paint(byName(), name); }

} // namespace orvessa::ui
