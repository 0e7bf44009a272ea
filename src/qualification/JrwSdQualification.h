// SD card qualification workflow: its start-up and its service step, both on the SD Card Thread.
// Not built yet: the hooks are in place in the SD Card Thread's pass.
#pragma once

void SdCardInitializeJrwQualification(void);
void SdCardServiceJrwQualification(void);
