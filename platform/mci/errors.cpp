/*
 * Turns an error number into a short English phrase, for the system's numbers and the layer's own
 * alike. It is a single switch that touches no state, so it works whether or not a device is open.
 */
#include "platform/mci/mci.h"

namespace orvessa::mci {

// Expects a bare error number, such as sendString returns. An answer of sendCommand must first be
// cut to its low 16 bits: a success carrying kResourceReturned is 0x10000 and would come out here
// as "driver error 65536".
std::string errorText(int error) {
    switch (error) {
    case 0: return "done";
    case kErrorUnrecognizedCommand: return "unknown command";
    case kErrorHardware: return "the board did not start";
    case kErrorParamOverflow: return "the answer's buffer is too small";
    case kErrorMissingParameter: return "a parameter is missing";
    case kErrorUnsupportedFunction: return "not supported";
    case kErrorDriver: return "the window or its class could not be made";
    case kErrorOutOfRange: return "a value is out of range";
    case kErrorFlagsNotCompatible: return "on and off together";
    case kErrorInvalidFile: return "the picture file failed";
    case kErrorNoElementAllowed: return "the device takes no element";
    case kErrorNoWindow: return "no display window";
    case kErrorUnknownDevice: return "no such device is open";
    case kErrorNoDriver: return "SYSTEM.INI names no driver for the device";
    case kErrorDriverNotLoaded: return "the driver cannot be loaded";
    case kErrorDriverRefused: return "the driver refused the device";
    case kErrorAliasInUse: return "the alias is in use";
    case kErrorUnknownKeyword: return "unknown keyword";
    case kErrorMissingValue: return "a value is missing";
    case kErrorNotANumber: return "not a number";
    case kErrorShortRectangle: return "a rectangle takes four numbers";
    // The limit is spelled out in the text, so a change to kLongestCommand needs the same change
    // here.
    case kErrorCommandTooLong: return "the command is longer than 4096 characters";
    case kErrorUnclosedQuote: return "a quote is not closed";
    case kErrorRepeatedKeyword: return "a keyword is given twice";
    case kErrorAnswerTooLong: return "the answer does not fit";
    case kErrorMissingCommand: return "no command";
    case kErrorMissingDevice: return "no device named";
    case kErrorNotConfigurable: return "the driver has no configuration";
    case kErrorDriverMessage: return "a driver message is not a command";
    // A number without a phrase stays visible in the text: 300 gives "driver error 300".
    default: return "driver error " + std::to_string(error);
    }
}

} // namespace orvessa::mci
