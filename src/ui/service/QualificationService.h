// The SD card qualification services 480 to 489 on the screens: the service-code dispatcher hands
// each of these codes to appJrwSdqService, which opens the dashboard (480), the continuation (488),
// the chain of confirmations that leads to a request (481 to 487, 489), and the dashboard after an
// accepted request. Refused requests show their answer, an abandon refused by the SD Card Thread
// after it was handed over included. After a reboot during a full run the home screen's
// once-a-second refresh takes the operator back to the dashboard. GUI system thread only.
//
// Every confirmation screen requires the factory level; the dashboard is open to all, so that the
// run can be watched, but stopping or clearing a run goes through a confirmation again. The two
// non-destructive leaves (481, 482) start without a confirmation when the session already has the
// factory level, and behind a factory-level start screen otherwise.
#pragma once

#include <stdbool.h>
#include <stdint.h>

// The module words of the flow.
extern uint32_t mJrwSdqRequestedService;     // the service code entered (480..489)
extern uint32_t mJrwSdqSessionFlags;         // the session flags chosen for service 489
extern bool mJrwSdqBootDashboardHandled;     // the once-per-boot return to the dashboard is over
extern uint32_t mJrwSdqBootDashboardSeconds; // home refreshes counted towards it

// The window of home refreshes after boot in which a full run brings the dashboard back.
#define JRW_SDQ_BOOT_DASHBOARD_LAST_SECOND 89u

// Entry from the service-code dispatcher.
void appJrwSdqService(uint32_t code);
// The dashboard and its two task buttons.
void appJrwSdqDashboard(void);
void appJrwSdqExit(void);
void appJrwSdqDashboardAction(void);
// Called by the home screen on each once-a-second refresh: true when it opened the dashboard.
bool serviceJrwSdqBootDashboardReturn(void);
// Called by each refresh of the open dashboard: when the SD Card Thread refused the abandon handed
// to it, shows the refusal instead and returns true.
bool appJrwSdqAbandonRefusalShown(void);

// The screens of the chain and their buttons.
void appJrwSdqChoose487(void);
void appJrwSdqInclude487(void);
void appJrwSdqBypass487(void);
void appJrwSdqChooseUsbEvidence(void);
void appJrwSdqWithUsbEvidence(void);
void appJrwSdqWithoutUsbEvidence(void);
void appJrwSdqUsbEvidenceUnavailable(void);
void appJrwSdqFirstWarning(void);
void appJrwSdqFinalWarning(void);
void appJrwSdqStartScreen(void);
void appJrwSdqStart(void);
void appJrwSdqContinue(void);
void appJrwSdqAbortWarning(void);
void appJrwSdqAbort(void);
void appJrwSdqAbandonWarning(void);
void appJrwSdqAbandon(void);
