#pragma once
// One-field card lists named by a prefix and a number: the cards of an access group live in
// "AGC" and the group's number ("AGC00012").
#include "common/pxtables/pxtable_of.h"
#include "common/schema/card_lists.h"

#include <string>

class pxMultipleCard : public pxTableOf<orvessa::schema::mulcardTable> {
public:
    // The list lives in the database folder whatever the folder given; its table is created
    // when it is missing.
    pxMultipleCard(int number, const char *prefix, const char *folder = nullptr);
    ~pxMultipleCard() override = default;

    // Puts the list in that folder (null or empty: the database folder) and creates its
    // table when it is missing. Numbers of more digits than the name has room for are kept
    // whole.
    virtual void CreateInFolder(const char *folder);

    // Moves the list to that folder (null or empty: keeps its folder) and creates its table
    // when it is missing. The list is always the one file <folder>/<prefix><number>.db.
    virtual void SetDirectory(const char *folder);

    int Number() const { return number_; }

private:
    int number_;
    std::string prefix_;
};

class pxAGCard : public pxMultipleCard {
public:
    // The card list of the access group whose "AGHash" is accessGroupNumber (its sign dropped).
    explicit pxAGCard(int accessGroupNumber, const char *folder = nullptr);
};

class pxMultipleCardRecord : public pxRecordOf<orvessa::schema::mulcardTable> {};
class pxAGCardRecord : public pxMultipleCardRecord {};
