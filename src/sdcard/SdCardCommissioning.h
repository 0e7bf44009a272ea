// Commissioning of the card in the slot: it checks that the card is the one whose initialization
// was approved, formats it as an empty triple-circular store, writes the commissioning record,
// reopens the store from the card and reads that record back before the card is used for
// logging. One call on the SD Card Thread.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "store/JrwLogStoreQualification.h"

// The first record of a commissioned store: type "COMM" (big-endian reading), the time the run
// began, and this text with its NUL as payload.
#define JRW_COMMISSIONING_RECORD_TYPE 0x434F4D4Du
#define JRW_COMMISSIONING_PAYLOAD_LENGTH 34u
extern const uint8_t gJrwCommissioningPayload[JRW_COMMISSIONING_PAYLOAD_LENGTH];

// The commissioning run (SD Card Thread, job step of the loop).
void initializeJrwWholeCard(void);
// Ends the session, begins it again over the card and opens the store: the first failing status.
jrw_status reopenJrwQualificationStore(void);

// True when the open store of `session` carries the proof of a finished commissioning: its
// record 1 reads back as the commissioning record from at least two lanes, or it has been in
// service long enough that record 1 is no longer visible. A store formatted by a run that was
// cut off before its commissioning record was safely written fails it.
bool jrwCommissioningProven(jrw_log_qualification* session);
