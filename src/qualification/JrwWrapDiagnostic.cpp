#include "qualification/JrwWrapDiagnostic.h"

#include "sdcard/SdCardPublication.h"

volatile uint32_t gJrwWrapDiagnosticCommand;
S_JrwWrapDiagnosticStatus gJrwWrapDiagnosticStatus;
volatile uint32_t gJrwWrapDiagnosticStatusSequence;

void SdCardGetJrwWrapDiagnosticStatus(S_JrwWrapDiagnosticStatus* out) {
    if (out != nullptr) {
        sdCardPublicationCopy(out, &gJrwWrapDiagnosticStatus, sizeof(*out),
                              &gJrwWrapDiagnosticStatusSequence);
    }
}

void serviceJrwWrapDiagnostic(void) {}
