/*
 * Pins down how the string containers add, remove and iterate. Each container holds its own read
 * position, which Restart, Next, Current and HasCurrent share, so most tests are about what moves
 * or resets it. A change to the contents sends the next read back to the first element, while an
 * Add that the set refuses leaves the position alone. The tests read contents through readAll,
 * which compares order as well as membership.
 */
#include "common/strlist.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Reads a container the way every reader does: Restart, then Next while HasCurrent.
template <typename Container>
std::vector<std::string> readAll(Container &container) {
    // Takes the container by non-const reference because reading moves its position, which is left
    // past the last element. The texts are copied, so the result stays valid when the container
    // changes later.
    std::vector<std::string> texts;
    container.Restart();
    while (container.HasCurrent())
        texts.emplace_back(container.Next().Text());
    return texts;
}

using Texts = std::vector<std::string>;

} // namespace

TEST(StringList, KeepsOrderAndDuplicates) {
    StringList list;
    EXPECT_TRUE(list.IsEmpty());
    for (const char *text : {"B", "A", "B", ""})
        EXPECT_NE(list.Add(nstring(text)), 0);
    EXPECT_FALSE(list.IsEmpty());
    EXPECT_EQ(list.GetItemsInContainer(), 4u);
    EXPECT_EQ(readAll(list), (Texts{"B", "A", "B", ""}));
}

TEST(StringList, ChangeDuringIterationRestartsFromFirst) {
    StringList list;
    list.Add("one");
    list.Add("two");
    list.Add("three");
    list.Restart();
    EXPECT_STREQ(list.Next().Text(), "one");
    EXPECT_STREQ(list.Next().Text(), "two");
    // Two elements have been read, so "three" would be next. The Add drops the position, and
    // reading begins again at "one".
    list.Add("four");
    EXPECT_STREQ(list.Next().Text(), "one");

    EXPECT_STREQ(list.Next().Text(), "two");
    // Nothing is removed here, yet the position is reset all the same: Current gives "one" instead
    // of "three".
    list.Detach("nothing such");
    EXPECT_STREQ(list.Current().Text(), "one");
}

TEST(StringList, FirstUseWithoutRestartStartsAtFirst) {
    StringList list;
    EXPECT_FALSE(list.HasCurrent());
    list.Add("only");
    EXPECT_TRUE(list.HasCurrent());
    EXPECT_STREQ(list.Current().Text(), "only");
    EXPECT_STREQ(list.Next().Text(), "only");
    EXPECT_FALSE(list.HasCurrent());
    // Reading past the end gives an empty text, not a fault.
    EXPECT_TRUE(list.Next().IsEmpty());
    EXPECT_TRUE(list.Current().IsEmpty());
}

// Starting from a, b, a, c, Detach("a") takes the first "a" and leaves b, a, c. Both removers
// return 0 when no element is equal.
TEST(StringList, DetachAndDestroyRemoveFirstEqualOnly) {
    StringList list;
    for (const char *text : {"a", "b", "a", "c"})
        list.Add(text);
    EXPECT_NE(list.Detach("a"), 0);
    EXPECT_EQ(readAll(list), (Texts{"b", "a", "c"}));
    EXPECT_NE(list.Destroy("c"), 0);
    EXPECT_EQ(list.Destroy("c"), 0);
    EXPECT_EQ(list.Detach("A"), 0); // case counts
    EXPECT_EQ(readAll(list), (Texts{"b", "a"}));
    EXPECT_TRUE(list.HasMember("a"));
    EXPECT_FALSE(list.HasMember("c"));
    ASSERT_NE(list.Find("b"), nullptr);
    EXPECT_STREQ(list.Find("b")->Text(), "b");
}

TEST(StringList, FlushEmptiesAndDropsIterator) {
    StringList list;
    list.Add("a");
    list.Add("b");
    list.Restart();
    // Moves the position to "b", so that Flush has a position in use to drop.
    list.Next();
    list.Flush();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_FALSE(list.HasCurrent());
    list.Add("c");
    EXPECT_EQ(readAll(list), (Texts{"c"}));
}

TEST(StringList, CopyHasElementsButStartsFresh) {
    StringList list;
    list.Add("a");
    list.Add("b");
    list.Restart();
    list.Next();
    // The original is now past its end. The copy must start at "a" in spite of that, and reading
    // the copy must not move the original.
    list.Next();
    StringList copy(list);
    EXPECT_STREQ(copy.Next().Text(), "a");
    EXPECT_FALSE(list.HasCurrent());
}

TEST(SortedStringSet, RefusesDuplicatesKeepsInsertionOrder) {
    SortedStringSet set;
    EXPECT_NE(set.Add("A"), 0);
    EXPECT_NE(set.Add("B"), 0);
    // A refused duplicate still returns nonzero, so the result of Add does not tell whether the
    // text was new.
    EXPECT_NE(set.Add("A"), 0);
    EXPECT_NE(set.Add("a"), 0);
    EXPECT_EQ(readAll(set), (Texts{"A", "B", "a"}));
}

TEST(SortedStringSet, RefusedAddKeepsTheIterator) {
    SortedStringSet set;
    set.Add("A");
    set.Add("B");
    set.Restart();
    EXPECT_STREQ(set.Next().Text(), "A");
    // "A" is refused and nothing changes, so reading goes on with "B". The accepted "C" below does
    // reset the position.
    set.Add("A");
    EXPECT_STREQ(set.Next().Text(), "B");
    set.Add("C");
    EXPECT_STREQ(set.Next().Text(), "A");
}

TEST(SortedStringSet, RemovedTextCanComeBack) {
    SortedStringSet set;
    for (const char *text : {"x", "y", "z"})
        set.Add(text);
    EXPECT_NE(set.Detach("y"), 0);
    EXPECT_EQ(set.Detach("y"), 0);
    // Removing "y" must also lift the refusal for that text. It returns at the end, not in its old
    // place.
    set.Add("y");
    EXPECT_EQ(readAll(set), (Texts{"x", "z", "y"}));
    EXPECT_NE(set.Destroy("x"), 0);
    set.Flush();
    set.Add("z");
    EXPECT_EQ(readAll(set), (Texts{"z"}));

    // The copy has to know the texts it took over: "z" is refused and "w" is accepted.
    SortedStringSet copy(set);
    copy.Add("z");
    copy.Add("w");
    EXPECT_EQ(readAll(copy), (Texts{"z", "w"}));
}

TEST(SortedStringSet, WorksThroughTheBaseClass) {
    SortedStringSet set;
    // Adding through the base reference must still reach the set's check for duplicates.
    ContainerWithIterator<nstring> &bag = set;
    bag.Add("A");
    bag.Add("A");
    EXPECT_EQ(bag.GetItemsInContainer(), 1u);
}

TEST(StringPairList, HoldsCopiesComparedByWholeText) {
    StringPairList pairs;
    EXPECT_TRUE(pairs.IsEmpty());
    StringPair pair("Door 1", "Weekdays");
    pairs.Add(pair);
    pairs.Add(StringPair("Door 2", "Nights"));
    EXPECT_TRUE(pairs.HasMember(StringPair("Door 1", "Weekdays")));
    EXPECT_FALSE(pairs.HasMember(StringPair("Door 1", "Nights")));
    pairs.Restart();
    // This is a reference, not a copy, so it is read before Detach takes its pair out.
    const StringPair &first = pairs.Next();
    EXPECT_STREQ(first.Text(), "Door 1 -> Weekdays");
    EXPECT_STREQ(first.Second().Text(), "Weekdays");
    EXPECT_NE(pairs.Detach(StringPair("Door 1", "Weekdays")), 0);
    EXPECT_EQ(readAll(pairs), (Texts{"Door 2 -> Nights"}));
}
