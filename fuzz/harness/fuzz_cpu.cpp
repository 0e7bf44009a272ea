// The processor's memory barrier: the fuzz targets run on one host thread, where program order
// is all there is.
#include "bsp_api.h"

void __DMB(void) {}
