// Typing on the ten-key screen in the test's process: the access codes the service tests give
// the unit, the digit keys, and a service code entered and sent.
#pragma once

#include <gtest/gtest.h>

#include <stdint.h>

#include <string>

#include "tests/ui/entry/screens_in_process.h"
#include "ui/screens/entry/TenKeyScreen.h"
#include "ui/service/ServiceCodes.h"
#include "ui/tables/TLQ_Gui_specifications.h"

namespace service_entry {

constexpr uint32_t kOperatorCode = 1234;
constexpr uint32_t kServiceCode = 7263;
constexpr uint32_t kFactoryCode = 8047;

inline USHORT keyOf(char c) {
    return c == '0' ? IDC_BTN_TEN_KEY_0 : static_cast<USHORT>(IDC_BTN_TEN_KEY_1 + (c - '1'));
}

inline void typeOnTenKey(const std::string& digits) {
    for (char c : digits) {
        in_process::click(keyOf(c));
    }
}

// Types `code` on the service-code screen and sends it.
inline void enterServiceCode(const std::string& code) {
    appMenuSettings_SpecialFunction_EnterCode();
    ASSERT_EQ(in_process::shown_name(), "TenKeyScreen");
    typeOnTenKey(code);
    in_process::click(IDC_TKS_TASK_BTN_9);
}

} // namespace service_entry
