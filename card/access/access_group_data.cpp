/*
 * Builds one group's entry and opens its single-card table by number.
 */
#include "card/access/access_group_data.h"


AccessGroupData::AccessGroupData(const char *name, std::int32_t number)
    : name_(name), number_(number), cards_(std::make_unique<pxAGCard>(number)) {}
