/*
 * Defines the shared record; a reset overwrites it with the struct's member initializers.
 */
#include "platform/core/SystemFacts.h"

TSystemFacts SystemFacts;

void ResetSystemFacts() { SystemFacts = TSystemFacts(); }
