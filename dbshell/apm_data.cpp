/*
 * Turns a protocol or model word into its code and stores it in the item only when the code is not
 * 0.
 */
#include "dbshell/apm_data.h"

#include "dbshell/apm_model.h"

bool APMData::SetProtocolCode(const char *word) {
    const int code = ApmProtocolCode(word);
    if (code == 0)
        return false;
    protocolCode = code;
    return true;
}

bool SetApmModelField(APMData &item, const char *word) {
    const int code = ApmModelCode(word);
    if (code == 0)
        return false;
    item.model = code;
    return true;
}
