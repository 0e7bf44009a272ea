// One pass of the control thread, once a second after the control timer released it: the tuning
// start or stop request, the PID step, the tuning hand-over after a stop, the periodic log record
// and the request for the 4-20 mA output.
#pragma once

void controlThreadPass(void);
