// The configuration copies' globals, the same in both releases' stores (each release links its own
// AppVeeprom functions). The earlier release commits in one step and leaves the commit record of
// the status block (core/AppVeepromStatus.cpp) empty.
#include "core/AppVeeprom.h"
#include "bsp_api.h"

S_ConfigCommitDiagnostic gConfigCommitDiagnostic TLQ_NOINIT;
bool gConfigOperational;
bool gLastConfigCommitSucceeded;
const U_Config* gConfigBlock_0;
const U_Config* gConfigBlock_1;
S_Config mConfigWorkA;
S_Config mConfigWorkB;
U_Config mSaveBlock;
