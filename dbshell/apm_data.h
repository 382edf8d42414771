#pragma once
// APMData: the APM list's item, here with what the new-APM choice needs: the protocol code of
// the selected network, the model, the door count and whether the APM is an elevator panel.
// A word that names no model or protocol leaves its field as it was.
#include "dbshell/list_items.h"

class APMData : public XItemData {
public:
    // False, and nothing changed, for a word of code 0.
    bool SetProtocolCode(const char *word);

    int protocolCode = 0;
    int model = 0;
    int doorCount = 0;
    bool elevator = false;
};

bool SetApmModelField(APMData &item, const char *word);
