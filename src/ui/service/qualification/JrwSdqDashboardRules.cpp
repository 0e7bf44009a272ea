/*
 * Turns a qualification status and its surroundings into the dashboard's texts, colours and flags
 * without touching any widget. The banner and instruction come from an ordered table of rows, each
 * with a condition; the first row whose condition holds is used, and a fixed running row is used
 * when none does. jrwSdqDashboardCompose fills the whole view from that row plus the phase name,
 * the button labels and the capped progress. jrwSdqSummaryLine builds a one-line summary from the
 * same inputs, which are always read through a non-null status pointer.
 */
#include "ui/service/qualification/JrwSdqDashboardRules.h"

#include <stdio.h>

#include "qualification/JrwPowerCutDiagnostic.h"
#include "ui/tables/TLQ_Gui_resources.h"

namespace {

// The fallback for both the phase name and the catalog leaf name when the leaf has no entry.
constexpr const char* kNoLeafName = "Qualification status";

// The blocked run's instruction, with its reason number.
#define JRW_SDQ_BLOCKED_INSTRUCTION                                                                          \
    "The run is blocked (reason %lu). Preserve evidence and resolve the blocker before continuing."

// The banner rows in the order they are tried; each with its condition.
struct Row {
    // Takes the whole set of inputs, so a condition can combine the workflow state, terminal
    // reason, leaf, power-cut state and the USB and logging flags.
    bool (*applies)(const S_JrwSdqDashboardInputs* in);
    S_JrwSdqBannerRow row;
};

uint32_t state(const S_JrwSdqDashboardInputs* in) {
    return in->Status->WorkflowState;
}
uint32_t reason(const S_JrwSdqDashboardInputs* in) {
    return in->Status->TerminalReason;
}
bool atRecovery(const S_JrwSdqDashboardInputs* in) {
    return in->Status->CurrentLeaf == JRW_SDQ_LEAF_CONTROLLED_RECOVERY;
}
// The run is waiting and its reason is that USB evidence is required. The summary line uses the
// same test.
bool waitingForDrive(const S_JrwSdqDashboardInputs* in) {
    return state(in) == JRW_SDQ_WORKFLOW_WAITING && reason(in) == JRW_SDQ_REASON_USB_EVIDENCE_REQUIRED;
}
bool driveInTheWay(const S_JrwSdqDashboardInputs* in) {
    return reason(in) == JRW_SDQ_REASON_USB_DRIVE_REMOVAL_REQUIRED;
}

constexpr GX_RESOURCE_ID kLightBlue = GX_COLOR_ID_A_KRV_LIGHT_BLUE;
constexpr GX_RESOURCE_ID kDarkBlue = GX_COLOR_ID_A_KRV_DARK_BLUE;
constexpr GX_RESOURCE_ID kWhite = GX_COLOR_ID_A_KRV_WHITE;
constexpr GX_RESOURCE_ID kBlack = GX_COLOR_ID_A_KRV_BLACK;
constexpr GX_RESOURCE_ID kYellow = GX_COLOR_ID_A_KRV_YELLOW;
constexpr GX_RESOURCE_ID kRed = GX_COLOR_ID_A_KRV_RED;
constexpr GX_RESOURCE_ID kGreen = GX_COLOR_ID_A_KRV_GREEN;

// Order decides the outcome because the first match wins. Each specific case stands before the
// general row for the same state: the USB-not-detected row before the plain not-started row, the
// logging-stopped completion before the plain completion, and the abandoned and drive-in-the-way
// rows before the generic blocked row.
const Row kRows[] = {
    {[](const S_JrwSdqDashboardInputs* in) {
         // A pending stop on an active run outranks every other row, including the power alert.
         return in->AbortPending && appJrwSdqWorkflowIsActive(state(in));
     },
     {"STOPPING SAFELY",
      "Stop requested. The current operation is moving to its safe boundary.\rKeep the controller powered "
      "unless this screen explicitly requests otherwise.",
      kYellow, kBlack, false, false}},
    {[](const S_JrwSdqDashboardInputs* in) {
         // Not started with USB evidence required means the run was refused at creation. This row
         // is matched before the plain not-started row.
         return state(in) == JRW_SDQ_WORKFLOW_NOT_STARTED &&
                reason(in) == JRW_SDQ_REASON_USB_EVIDENCE_REQUIRED;
     },
     {"USB DRIVE NOT DETECTED",
      "USB evidence was not accepted and no qualification run was created. Insert a writable USB drive, wait "
      "for it to mount, then enter service 489 again.",
      kRed, kWhite, false, false}},
    {[](const S_JrwSdqDashboardInputs* in) { return state(in) == JRW_SDQ_WORKFLOW_NOT_STARTED; },
     {"NO ACTIVE QUALIFICATION",
      "No service 489 run is active. Enter service 489 to configure and start a qualification session.",
      kDarkBlue, kWhite, false, false}},
    {[](const S_JrwSdqDashboardInputs* in) { return state(in) == JRW_SDQ_WORKFLOW_READY; },
     {"QUALIFICATION READY",
      "NO ACTION YET. Keep power ON and watch this screen. Service 489 will request the controlled power "
      "cycle when ready.",
      kLightBlue, kWhite, false, false}},
    // The run left the card in the qualification layout: the unit logs nothing until it is
    // commissioned again, which the technician must know before handing the unit back.
    {[](const S_JrwSdqDashboardInputs* in) {
         return state(in) == JRW_SDQ_WORKFLOW_COMPLETE && in->LoggingStopped;
     },
     {"QUALIFICATION COMPLETE",
      "Firmware work finished. Preserve and review the evidence before granting qualification credit.\r"
      "Logging stopped: commission this card again (service 468).",
      kGreen, kWhite, false, false}},
    {[](const S_JrwSdqDashboardInputs* in) { return state(in) == JRW_SDQ_WORKFLOW_COMPLETE; },
     {"QUALIFICATION COMPLETE",
      "Firmware work finished. Preserve and review the evidence before granting qualification credit.",
      kGreen, kWhite, false, false}},
    {[](const S_JrwSdqDashboardInputs* in) {
         return state(in) == JRW_SDQ_WORKFLOW_BLOCKED && reason(in) == JRW_SDQ_REASON_OPERATOR_ABANDONED;
     },
     {"RUN STOPPED SAFELY",
      "The qualification was stopped at a safe boundary. Completed evidence remains available.", kYellow,
      kBlack, false, false}},
    // A drive that is not the run's evidence drive stayed mounted: the drive is the cause, not the
    // card the phase names.
    {[](const S_JrwSdqDashboardInputs* in) {
         // Checks the reason that a foreign drive is in the way, so that case gets its own banner
         // instead of the generic attention row.
         return state(in) == JRW_SDQ_WORKFLOW_BLOCKED && driveInTheWay(in);
     },
     {"USB DRIVE NOT REMOVED",
      "The run stopped before its next step because a USB drive that is not its evidence drive stayed "
      "mounted. The SD card is not at fault. Preserve evidence, then clear the saved run.",
      kRed, kWhite, false, false}},
    {[](const S_JrwSdqDashboardInputs* in) { return state(in) == JRW_SDQ_WORKFLOW_BLOCKED; },
     {"ATTENTION REQUIRED", JRW_SDQ_BLOCKED_INSTRUCTION, kRed, kWhite, false, true}},
    {[](const S_JrwSdqDashboardInputs* in) {
         // A foreign drive while waiting is reported before the evidence-drive rows, which test a
         // different reason.
         return state(in) == JRW_SDQ_WORKFLOW_WAITING && driveInTheWay(in);
     },
     {"REMOVE USB DRIVE",
      "The next step has not started: the mounted USB drive is not this run's evidence drive. Remove it; "
      "the qualification continues automatically once it is removed. The SD card is not at fault.",
      kRed, kWhite, false, false}},
    {[](const S_JrwSdqDashboardInputs* in) { return waitingForDrive(in) && in->UsbMounted; },
     {"CHECKING USB EVIDENCE DRIVE",
      "USB detected. Service 489 is checking capacity, write access, and read-back before step 1 starts.",
      kLightBlue, kWhite, false, false}},
    {[](const S_JrwSdqDashboardInputs* in) { return waitingForDrive(in); },
     {"USB DRIVE REQUIRED",
      "Qualification has not started step 1. Insert the selected USB evidence drive; service 489 will "
      "continue automatically after it mounts and passes validation.",
      kRed, kWhite, false, false}},
    {[](const S_JrwSdqDashboardInputs* in) {
         // This is the only row with the power alert set, so only here does the dashboard swap in
         // the red power-off instructions.
         return atRecovery(in) && in->PowerCutState == JRW_POWER_CUT_DIAGNOSTIC_HOLDING_CUT_POWER;
     },
     {"OPERATOR ACTION REQUIRED",
      "Controlled power checkpoint is ready. Turn controller power OFF, wait 30 seconds, then turn power ON.",
      kRed, kWhite, true, false}},
    {[](const S_JrwSdqDashboardInputs* in) {
         // The recovery rows require the current leaf to be controlled recovery, then split on the
         // power-cut diagnostic state.
         return atRecovery(in) && in->PowerCutState == JRW_POWER_CUT_DIAGNOSTIC_PREPARING;
     },
     {"PREPARING POWER CHECKPOINT",
      "Keep power ON. The banner will change to POWER OFF NOW at the exact controlled boundary.", kLightBlue,
      kWhite, false, false}},
    {[](const S_JrwSdqDashboardInputs* in) {
         return atRecovery(in) && in->PowerCutState == JRW_POWER_CUT_DIAGNOSTIC_RECOVERY_RUNNING;
     },
     {"POWER RESTORED", "Normal startup completed. The qualification is now verifying controlled recovery.",
      kLightBlue, kWhite, false, false}},
    {[](const S_JrwSdqDashboardInputs* in) {
         return atRecovery(in) && in->PowerCutState == JRW_POWER_CUT_DIAGNOSTIC_RECOVERY_PASSED;
     },
     {"POWER RESTORED",
      "Normal startup and recovery verification completed. Service 489 will continue automatically.", kGreen,
      kWhite, false, false}},
    {[](const S_JrwSdqDashboardInputs* in) { return state(in) == JRW_SDQ_WORKFLOW_PAUSED && atRecovery(in); },
     {"CHECKPOINT READY",
      "NO ACTION YET. Keep power ON and watch this screen while service 489 resumes automatically.", kYellow,
      kBlack, false, false}},
    {[](const S_JrwSdqDashboardInputs* in) {
         // Reached for the recovery leaf only when none of the power-cut states above matched.
         return state(in) == JRW_SDQ_WORKFLOW_WAITING && atRecovery(in);
     },
     {"PREPARING POWER TEST",
      "NO ACTION YET. Keep power ON and watch this screen. POWER OFF NOW will appear when the controlled "
      "power cycle is ready.",
      kLightBlue, kWhite, false, false}},
    {[](const S_JrwSdqDashboardInputs* in) { return state(in) == JRW_SDQ_WORKFLOW_PAUSING; },
     {"SAVING SAFE CHECKPOINT",
      "NO ACTION YET. Keep power ON and watch this screen; qualification will continue automatically.",
      kLightBlue, kWhite, false, false}},
    {[](const S_JrwSdqDashboardInputs* in) {
         const uint32_t recovered = 1u << 6; // step 6: the controlled recovery passed
         // Example: a full run whose completed mask is 0b1000000 (64) shows FINAL CHECKS in any
         // state, unless an earlier row matched.
         return in->Status->Mode == JRW_SDQ_MODE_FULL_RUN && (in->Status->CompletedStepMask & recovered) != 0;
     },
     {"FINAL CHECKS",
      "Controlled power cycle complete. Keep power ON while service 489 finishes the remaining checks. No "
      "further operator action is expected.",
      kLightBlue, kWhite, false, false}},
};

// The default when no row of the table applies.
const S_JrwSdqBannerRow kRunning = {
    "QUALIFICATION RUNNING",
    "NO ACTION YET. Keep power ON and watch this screen for the controlled power-cycle instruction.",
    kLightBlue,
    kWhite,
    false,
    false};

// The text is passed as an argument, never as the format, so a percent sign in it prints as it is.
// The output is cut to size and terminated.
void copyText(char* out, size_t size, const char* text) {
    snprintf(out, size, "%s", text);
}

} // namespace

// Counts every state numbered from PAUSING through WAITING, inclusive, as active.
bool appJrwSdqWorkflowIsActive(uint32_t workflowState) {
    return workflowState >= JRW_SDQ_WORKFLOW_PAUSING && workflowState <= JRW_SDQ_WORKFLOW_WAITING;
}

const char* appJrwSdqPhaseName(uint32_t leaf) {
    static const char* const kNames[JRW_SDQ_LEAF_COUNT] = {
        "Confirming card identity",
        "Checking every card address",
        "Preparing qualification media",
        "Testing independent storage lanes",
        "Testing reclaim and wraparound",
        "Controlled power recovery",
        "Workload endurance",
    };
    // A leaf at or beyond JRW_SDQ_LEAF_COUNT gives the fallback name instead of an entry from the
    // table.
    return leaf < JRW_SDQ_LEAF_COUNT ? kNames[leaf] : kNoLeafName;
}

const char* jrwSdqLeafName(const S_JrwSdqDashboardInputs* in) {
    const uint32_t leaf = in->Status->CurrentLeaf;
    // Falls back when there is no catalog, when the leaf lies beyond the catalog's count, or when
    // the entry has no name. Example: leaf 4 with a catalog of 3 entries gives the fallback.
    if (in->Catalog == nullptr || leaf >= in->CatalogCount || in->Catalog[leaf].Name == nullptr) {
        return kNoLeafName;
    }
    return in->Catalog[leaf].Name;
}

uint32_t jrwSdqStepNumber(uint32_t currentStep) {
    // Converts the zero-based step to a one-based number and caps it: current step 0 shows as 1,
    // and any step at or beyond the full count shows as the count itself.
    return currentStep >= JRW_SDQ_FULL_STEP_COUNT ? JRW_SDQ_FULL_STEP_COUNT : currentStep + 1u;
}

const char* jrwSdqUsbWord(const S_JrwSdQualificationStatus* status) {
    // With the evidence session flag clear, the state is not looked at. Any state not named below
    // reads as recording.
    if ((status->SessionFlags & JRW_SDQ_SESSION_USB_EVIDENCE) == 0) {
        return "off";
    }
    switch (status->UsbEvidenceState) {
    case JRW_SDQ_USB_EVIDENCE_REQUESTED:
    case JRW_SDQ_USB_EVIDENCE_PREFLIGHT:
        return "preparing";
    case JRW_SDQ_USB_EVIDENCE_COMPLETE:
        return "complete";
    case JRW_SDQ_USB_EVIDENCE_INCOMPLETE:
        return "attention";
    default:
        return "recording";
    }
}

const S_JrwSdqBannerRow* jrwSdqBannerRow(const S_JrwSdqDashboardInputs* in) {
    for (const Row& r : kRows) {
        if (r.applies(in)) {
            return &r.row;
        }
    }
    return &kRunning;
}

void jrwSdqSummaryLine(const S_JrwSdqDashboardInputs* in, char* out, size_t size) {
    const S_JrwSdQualificationStatus* s = in->Status;
    // The cases are tested in order: the refused start, then waiting for the evidence drive, then
    // any started run, then no run.
    if (s->WorkflowState == JRW_SDQ_WORKFLOW_NOT_STARTED &&
        s->TerminalReason == JRW_SDQ_REASON_USB_EVIDENCE_REQUIRED) {
        copyText(out, size, "No run created  |  USB evidence drive was not detected");
    } else if (waitingForDrive(in)) {
        copyText(out, size,
                 in->UsbMounted ? "USB preflight  |  Validating the mounted evidence drive"
                                : "USB preflight  |  Waiting for a mounted evidence drive");
    } else if (s->WorkflowState != JRW_SDQ_WORKFLOW_NOT_STARTED) {
        // Example: CurrentStep 2, RunId 12 and the evidence flag clear give "Step 3 of <full
        // count>  |  <leaf name>  |  Run 12  |  USB off". The casts match %lu.
        snprintf(out, size, "Step %lu of %lu  |  %s  |  Run %lu  |  USB %s",
                 static_cast<unsigned long>(jrwSdqStepNumber(s->CurrentStep)),
                 static_cast<unsigned long>(JRW_SDQ_FULL_STEP_COUNT), jrwSdqLeafName(in),
                 static_cast<unsigned long>(s->RunId), jrwSdqUsbWord(s));
    } else {
        copyText(out, size, "No active run  |  Enter service 489 to configure qualification");
    }
}

void jrwSdqDashboardCompose(const S_JrwSdqDashboardInputs* in, S_JrwSdqDashboardView* view) {
    const S_JrwSdQualificationStatus* s = in->Status;
    const bool active = appJrwSdqWorkflowIsActive(s->WorkflowState);
    // The phase shows the USB requirement for a refused start, the built-in phase name for any
    // started run, and a ready text otherwise. It uses the built-in names, not the catalog names
    // that the summary uses.
    if (s->WorkflowState == JRW_SDQ_WORKFLOW_NOT_STARTED &&
        s->TerminalReason == JRW_SDQ_REASON_USB_EVIDENCE_REQUIRED) {
        copyText(view->Phase, sizeof(view->Phase), "USB evidence drive required");
    } else if (s->WorkflowState != JRW_SDQ_WORKFLOW_NOT_STARTED) {
        copyText(view->Phase, sizeof(view->Phase), appJrwSdqPhaseName(s->CurrentLeaf));
    } else {
        copyText(view->Phase, sizeof(view->Phase), "Ready for service 489");
    }
    const S_JrwSdqBannerRow* row = jrwSdqBannerRow(in);
    copyText(view->Banner, sizeof(view->Banner), row->Banner);
    // Only the generic blocked row asks for the reason, whose number is formatted into the shared
    // blocked instruction. Example: reason 7 gives "The run is blocked (reason 7). ...".
    if (row->WithReason) {
        snprintf(view->Action, sizeof(view->Action), JRW_SDQ_BLOCKED_INSTRUCTION,
                 static_cast<unsigned long>(s->TerminalReason));
    } else {
        copyText(view->Action, sizeof(view->Action), row->Instruction);
    }
    view->BannerFill = row->Fill;
    view->BannerText = row->Text;
    view->PowerAlert = row->PowerAlert;
    // An active run offers an exit that keeps it running, plus an abort. A blocked run offers
    // clearing it, and any other state gets an empty action label.
    copyText(view->ExitLabel, sizeof(view->ExitLabel), active ? "EXIT / KEEP RUNNING" : "EXIT");
    copyText(view->ActionLabel, sizeof(view->ActionLabel),
             active                                         ? "ABORT"
             : s->WorkflowState == JRW_SDQ_WORKFLOW_BLOCKED ? "CLEAR SAVED RUN"
                                                            : "");
    // True exactly when the action label is non-empty, so the button and its label are shown
    // together.
    view->ActionOffered = active || s->WorkflowState == JRW_SDQ_WORKFLOW_BLOCKED;
    // Example: a ProgressPermille above JRW_SDQ_PROGRESS_FULL is shown as full; values up to it
    // pass through unchanged.
    view->Progress =
        s->ProgressPermille > JRW_SDQ_PROGRESS_FULL ? JRW_SDQ_PROGRESS_FULL : s->ProgressPermille;
}
