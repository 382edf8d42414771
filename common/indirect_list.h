#pragma once
// An owning list of items held through pointers, in the order they were added, with one
// restartable iterator: the working lists of the card program's editors. Find, HasMember and
// Detach look for the first item equal (operator==) to the one given; only lists that use
// them need an item with operator==.
//
// Readers go Restart(), then Next() for as long as HasCurrent(), or use range-for over the
// owning pointers. Any Add, Detach, Destroy or Flush discards the iterator, so the next
// HasCurrent or Next after a change starts again from the first item.
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

template <typename Element>
class IContainerWithIterator {
public:
    IContainerWithIterator() = default;
    IContainerWithIterator(const IContainerWithIterator &) = delete;
    IContainerWithIterator &operator=(const IContainerWithIterator &) = delete;
    IContainerWithIterator(IContainerWithIterator &&) noexcept = default;
    IContainerWithIterator &operator=(IContainerWithIterator &&) noexcept = default;
    virtual ~IContainerWithIterator() = default;

    // Appends the item, which the list then owns; answers it (null for a null item).
    Element *Add(std::unique_ptr<Element> element) {
        if (!element)
            return nullptr;
        cursor_.reset();
        items_.push_back(std::move(element));
        return items_.back().get();
    }

    // The first item equal to the given one, or null.
    Element *Find(const Element &element) const {
        for (const auto &item : items_)
            if (*item == element)
                return item.get();
        return nullptr;
    }
    bool HasMember(const Element &element) const { return Find(element) != nullptr; }

    // Takes the first item equal to the given one out of the list and hands it over (null
    // when there is none); later items move up.
    std::unique_ptr<Element> Detach(const Element &element) {
        cursor_.reset();
        for (auto it = items_.begin(); it != items_.end(); ++it) {
            if (**it == element) {
                std::unique_ptr<Element> found = std::move(*it);
                items_.erase(it);
                return found;
            }
        }
        return nullptr;
    }
    // Detaches and deletes it; true when there was one.
    bool Destroy(const Element &element) { return Detach(element) != nullptr; }
    // Deletes every item.
    void Flush() {
        cursor_.reset();
        items_.clear();
    }

    unsigned GetItemsInContainer() const { return static_cast<unsigned>(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }

    void Restart() { cursor_ = 0; }
    bool HasCurrent() {
        EnsureIterator();
        return *cursor_ < items_.size();
    }
    // The item under the iterator, which then moves on; null past the end.
    Element *Next() {
        Element *element = Current();
        if (element)
            ++*cursor_;
        return element;
    }
    Element *Current() {
        EnsureIterator();
        return *cursor_ < items_.size() ? items_[*cursor_].get() : nullptr;
    }

    auto begin() const { return items_.cbegin(); }
    auto end() const { return items_.cend(); }

private:
    void EnsureIterator() {
        if (!cursor_)
            Restart();
    }

    std::vector<std::unique_ptr<Element>> items_;
    std::optional<std::size_t> cursor_; // none: no iterator yet
};
