#include "qualification/JrwSdQualification.h"

void SdCardInitializeJrwQualification(void) {}

void SdCardServiceJrwQualification(void) {}
