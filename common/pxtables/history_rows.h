#pragma once
// Rows of the alert, history and comment tables, and the history and comment rows that an
// alert row becomes when it is acknowledged.
#include "common/pxtables/pxtables.h"
#include "common/timedate.h"

#include <string>

class pxHistoryRecord : public pxRecordOf<orvessa::schema::historyTable> {};

class pxEvHistoryRecord : public pxHistoryRecord {
public:
    pxEvHistoryRecord() = default;
    pxEvHistoryRecord(const pxHistoryRecord &history) : pxHistoryRecord(history) {}
    // The history of an alert: its trigger, place, state and card; acknowledgement empty.
    explicit pxEvHistoryRecord(const pxAlertRecord &alert);
};

class pxCommentRecord : public pxRecordOf<orvessa::schema::commentTable> {};

class pxEvCommentRecord : public pxCommentRecord {
public:
    pxEvCommentRecord() = default;
    // The alert's trigger time, event handle and comment.
    explicit pxEvCommentRecord(const pxAlertRecord &alert);
};

// A seconds value as the daily tables show it: "%m/%d/%Y %H:%M:%S".
std::string pxDateTimeText(timedate::Seconds seconds);
