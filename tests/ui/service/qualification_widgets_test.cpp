// The qualification dashboard when its widgets cannot be created (here: the message screen they
// belong to was never built): the creation reports the failure and is not counted as done, the
// dashboard shows nothing of its own, and each refresh still leaves the summary line in the
// message screen's text, which the screen shows in their place. A program of its own: the widgets
// are created once per process.
#include <gtest/gtest.h>

#include <string>

#include "qualification/JrwSdQualification.h"
#include "ui/screens/messages/MsgNavScreen.h"
#include "ui/service/qualification/JrwSdqDashboard.h"

namespace {

TEST(QualificationWidgets, WithoutWidgetsTheSummaryIsStillPrepared) {
    SdCardInitializeJrwQualification();
    EXPECT_NE(appJrwSdqCreateDashboardWidgets(), static_cast<UINT>(GX_SUCCESS));
    EXPECT_FALSE(mJrwSdqDashboardWidgetsCreated);
    appJrwSdqShowDashboardWidgets();
    appJrwSdqHideDashboardWidgets();
    EXPECT_FALSE(mJrwSdqDashboardWidgetsCreated);

    refreshJrwSdqDashboard();
    EXPECT_EQ(std::string(S_MsgNav.Cache.char512),
              "No active run  |  Enter service 489 to configure qualification");
    gJrwSdQualificationStatus.WorkflowState = JRW_SDQ_WORKFLOW_BLOCKED;
    gJrwSdQualificationStatus.TerminalReason = JRW_SDQ_REASON_LEAF_FAILED;
    gJrwSdQualificationStatus.Mode = JRW_SDQ_MODE_FULL_RUN;
    gJrwSdQualificationStatus.CurrentStep = 4;
    gJrwSdQualificationStatus.CurrentLeaf = JRW_SDQ_LEAF_LANE_DIAGNOSTIC;
    gJrwSdQualificationStatus.RunId = 42;
    refreshJrwSdqDashboard();
    EXPECT_EQ(std::string(S_MsgNav.Cache.char512),
              "Step 5 of 10  |  three-lane degradation and recovery diagnostic  |  Run 42  |  USB off");
    EXPECT_EQ(std::string(mJrwSdqView.Banner), "ATTENTION REQUIRED");
}

} // namespace
