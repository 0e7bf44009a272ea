// State checks shared by the host drivers: a missing control block or configuration is an
// assertion failure, a driver used before it was opened answers "not open", and a second open
// answers "already open".
#pragma once

#include <cstdint>

#include "ssp_err.h"

namespace tlq::host {

template <typename Ctrl> ssp_err_t check_open(const Ctrl* ctrl, std::uint32_t opened_mark) {
    if (ctrl == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    return ctrl->opened == opened_mark ? SSP_SUCCESS : SSP_ERR_NOT_OPEN;
}

template <typename Ctrl, typename Cfg>
ssp_err_t check_can_open(const Ctrl* ctrl, const Cfg* cfg, std::uint32_t opened_mark) {
    if (ctrl == nullptr || cfg == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    return ctrl->opened == opened_mark ? SSP_ERR_ALREADY_OPEN : SSP_SUCCESS;
}

} // namespace tlq::host
