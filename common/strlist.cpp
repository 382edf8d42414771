/*
 * Keeps the bag's elements and the set of their texts in step as elements are added, removed and
 * flushed.
 */
#include "common/strlist.h"

int SortedStringSet::Add(const nstring &element) {
    if (texts_.contains(element.Text()))
        return 1;
    try {
        texts_.insert(element.Text());
    } catch (const std::bad_alloc &) {
        return 0;
    }
    if (Append(element))
        return 1;
    // The bag could not grow, so the text is taken out again; left in, it would make later Adds
    // report success without storing it.
    texts_.erase(element.Text());
    return 0;
}

int SortedStringSet::Detach(const nstring &element) {
    if (!RemoveFirstEqual(element))
        return 0;
    texts_.erase(element.Text());
    return 1;
}

void SortedStringSet::Flush() {
    ContainerWithIterator::Flush();
    texts_.clear();
}
