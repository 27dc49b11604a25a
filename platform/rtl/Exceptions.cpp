/*
 * Ends the current operation by throwing EAbort with its default message.
 */
#include "Exceptions.h"

void Abort() { throw EAbort(); }
