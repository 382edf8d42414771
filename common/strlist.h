#pragma once
// Bags of string values with one restartable iterator: the table layer fills them and the
// list and combo boxes show them. Elements are held by value in the order they were added.
//
// Readers go Restart(), then Next() for as long as HasCurrent(). Any Add, Detach, Destroy
// or Flush discards the iterator, so the next HasCurrent or Next after a change starts again
// from the first element.
#include "common/nstring.h"

#include <cstddef>
#include <new>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

template <typename Element>
class ContainerWithIterator {
public:
    static constexpr std::size_t kInitialCapacity = 29;

    ContainerWithIterator() { items_.reserve(kInitialCapacity); }
    // A copy has the elements, not the iterator.
    ContainerWithIterator(const ContainerWithIterator &other) : items_(other.items_) {}
    ContainerWithIterator(ContainerWithIterator &&other) noexcept : items_(std::move(other.items_)) {
        other.cursor_.reset();
    }
    ContainerWithIterator &operator=(const ContainerWithIterator &other) {
        if (this != &other) {
            items_ = other.items_;
            cursor_.reset();
        }
        return *this;
    }
    ContainerWithIterator &operator=(ContainerWithIterator &&other) noexcept {
        items_ = std::move(other.items_);
        cursor_.reset();
        other.cursor_.reset();
        return *this;
    }
    virtual ~ContainerWithIterator() = default;

    // Appends a copy. Non-zero on success, 0 when the bag cannot grow.
    virtual int Add(const Element &element) { return Append(element); }
    // Remove the first element equal to the given one (IsEqual); later ones move up.
    // Non-zero when one was removed.
    virtual int Detach(const Element &element) { return RemoveFirstEqual(element); }
    virtual int Destroy(const Element &element) { return Detach(element); }
    virtual void Flush() {
        cursor_.reset();
        items_.clear();
    }

    void Restart() { cursor_ = 0; }
    bool HasCurrent() {
        EnsureIterator();
        return *cursor_ < items_.size();
    }
    // The element under the iterator, which then moves on. Past the end: an empty element.
    const Element &Next() {
        const Element &element = Current();
        if (*cursor_ < items_.size())
            ++*cursor_;
        return element;
    }
    const Element &Current() {
        EnsureIterator();
        if (*cursor_ >= items_.size())
            return EmptyElement();
        return items_[*cursor_];
    }

    bool IsEmpty() const { return items_.empty(); }
    unsigned GetItemsInContainer() const { return static_cast<unsigned>(items_.size()); }
    // The first element equal to the given one, or null.
    const Element *Find(const Element &element) const {
        for (const auto &item : items_)
            if (item.IsEqual(element))
                return &item;
        return nullptr;
    }
    bool HasMember(const Element &element) const { return Find(element) != nullptr; }

    auto begin() const { return items_.cbegin(); }
    auto end() const { return items_.cend(); }

protected:
    int Append(const Element &element) {
        cursor_.reset();
        try {
            items_.push_back(element);
        } catch (const std::bad_alloc &) {
            return 0;
        }
        return 1;
    }
    int RemoveFirstEqual(const Element &element) {
        cursor_.reset();
        for (auto it = items_.begin(); it != items_.end(); ++it) {
            if (it->IsEqual(element)) {
                items_.erase(it);
                return 1;
            }
        }
        return 0;
    }

private:
    void EnsureIterator() {
        if (!cursor_)
            Restart();
    }
    static const Element &EmptyElement() {
        static const Element empty;
        return empty;
    }

    std::vector<Element> items_;
    std::optional<std::size_t> cursor_; // none: no iterator yet
};

class StringList : public ContainerWithIterator<nstring> {};

// A StringList whose Add keeps out a text already held (and still answers success). Despite
// the name it keeps the order of adding; nothing sorts it.
class SortedStringSet : public ContainerWithIterator<nstring> {
public:
    int Add(const nstring &element) override;
    int Detach(const nstring &element) override;
    void Flush() override;

private:
    // The texts held, so Add need not compare against every element.
    std::unordered_set<std::string> texts_;
};

// The bag of StringPair values (whole texts compare).
class StringPairList : public ContainerWithIterator<StringPair> {};
