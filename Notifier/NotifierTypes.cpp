/*
 * Translates raw numbers from the hub tables into the interface's enumerations, giving 0, a value
 * none of those enumerations uses, for a number it does not know.
 */
#include "Notifier/NotifierTypes.h"

namespace notifier {

int32_t workflowStatusOf(int32_t pipeStatus) {
  switch (pipeStatus) {
    // The numberings differ: PipeStatus 1 becomes WS_CAPPED, which is 2, and 2 becomes WS_ACTIVE,
    // which is 1.
    case 1: return WS_CAPPED;
    case 2: return WS_ACTIVE;
    case 3: return WS_STOPPED;
    case 4: return WS_LOCKED;
    default: return 0;
  }
}

int32_t docStatusOf(int32_t statusCode) {
  switch (statusCode) {
    case 253: return DS_PENDING;
    case 255: return DS_ACTIVE;
    case 252: return DS_FINISHED;
    case 508: return DS_FINISHEDHADERRORS;
    case 251: return DS_HUNG;
    default: return 0;
  }
}

int32_t eventTypeOf(int32_t type) { return type >= SL_INFO && type <= SL_RESULT ? type : 0; }

}  // namespace notifier
