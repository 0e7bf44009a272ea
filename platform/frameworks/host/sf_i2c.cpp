// The I2C bus framework: devices sharing a bus controller, one transfer at a time.
#include "platform/frameworks/host/frameworks_host.h"
#include "platform/hal/host/driver_state.h"
#include "sf_i2c_api.h"

namespace {

// The control's opened field holds this marker from a successful open until close; check_can_open
// and check_open compare against it.
constexpr uint32_t kOpened = 0x4F50454Eu; // "OPEN"

// Fault settings that tests reach through i2c_bus_faults(); close_aborts is how many coming closes
// fail with SSP_ERR_ABORTED before doing anything.
tlq::host::I2cBusFaults g_faults;

// The lock starts free whenever the first device of the bus opens.
bool make_lock_free(TX_SEMAPHORE* lock) {
    // A semaphore that info_get rejects was never created, since the bus is zero at reset, so it
    // is created with one token, meaning free.
    if (tx_semaphore_info_get(lock, nullptr, nullptr, nullptr, nullptr, nullptr) != TX_SUCCESS) {
        return tx_semaphore_create(lock, "I2C bus", 1) == TX_SUCCESS;
    }
    // An existing lock can hold any count from earlier use; taking every token without waiting and
    // putting one back leaves exactly one.
    while (tx_semaphore_get(lock, TX_NO_WAIT) == TX_SUCCESS) {
    }
    return tx_semaphore_put(lock) == TX_SUCCESS;
}

ssp_err_t bus_open(sf_i2c_ctrl_t* p_ctrl, sf_i2c_cfg_t const* p_cfg) {
    if (const ssp_err_t err = tlq::host::check_can_open(p_ctrl, p_cfg, kOpened); err != SSP_SUCCESS) {
        return err;
    }
    sf_i2c_bus_t* bus = p_cfg->p_bus;
    if (bus == nullptr || bus->p_lower_lvl_api == nullptr || bus->p_lower_lvl_ctrl == nullptr ||
        p_cfg->p_lower_lvl_cfg == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    // Only the first device starts the controller and resets the lock; later opens just join the
    // bus with their own settings pointer.
    if (bus->device_count == 0) {
        if (!make_lock_free(&bus->lock)) {
            return SSP_ERR_ASSERTION;
        }
        const ssp_err_t err = bus->p_lower_lvl_api->open(bus->p_lower_lvl_ctrl, p_cfg->p_lower_lvl_cfg);
        if (err != SSP_SUCCESS) {
            return err;
        }
        // The controller was just opened with this device's settings, so it counts as current and
        // its first transfer needs no address set.
        bus->p_current = p_ctrl;
    }
    // The count rises only after success, so a failed first open leaves it at 0 and the next open
    // tries the start again.
    ++bus->device_count;
    p_ctrl->p_bus = bus;
    p_ctrl->p_lower_lvl_cfg = p_cfg->p_lower_lvl_cfg;
    p_ctrl->holds_bus = false;
    p_ctrl->opened = kOpened;
    return SSP_SUCCESS;
}

// Takes the bus for the device (it may hold it already) and gives the controller its address.
ssp_err_t take_bus(sf_i2c_ctrl_t* p_ctrl, ULONG timeout) {
    sf_i2c_bus_t* bus = p_ctrl->p_bus;
    // A device already holding the bus from a write with restart skips the semaphore, since taking
    // it again would wait on its own hold.
    if (!p_ctrl->holds_bus && tx_semaphore_get(&bus->lock, timeout) != TX_SUCCESS) {
        return SSP_ERR_TIMEOUT;
    }
    // The hold is marked before the address set, so if that fails with_bus's give_bus still
    // returns the token.
    p_ctrl->holds_bus = true;
    const i2c_cfg_t& settings = *p_ctrl->p_lower_lvl_cfg;
    // Example: device A at 0x50 used the bus last, then B at 0x68 takes it; p_current is A, so
    // 0x68 is set and B becomes current.
    if (bus->p_current != p_ctrl || bus->p_lower_lvl_ctrl->slave != settings.slave) {
        const ssp_err_t err =
            bus->p_lower_lvl_api->slaveAddressSet(bus->p_lower_lvl_ctrl, settings.slave, settings.addr_mode);
        if (err != SSP_SUCCESS) {
            return err;
        }
        bus->p_current = p_ctrl;
    }
    return SSP_SUCCESS;
}

void give_bus(sf_i2c_ctrl_t* p_ctrl) {
    if (p_ctrl->holds_bus) {
        p_ctrl->holds_bus = false;
        tx_semaphore_put(&p_ctrl->p_bus->lock);
    }
}

enum class Operation { Read, Write, Reset };

// One operation with the bus taken. The hold ends with it unless it is a successful write or read
// with a repeated start to come.
ssp_err_t with_bus(sf_i2c_ctrl_t* p_ctrl, Operation op, uint8_t* p_data, uint32_t bytes, bool restart,
                   ULONG timeout) {
    if (const ssp_err_t err = tlq::host::check_open(p_ctrl, kOpened); err != SSP_SUCCESS) {
        return err;
    }
    ssp_err_t err = take_bus(p_ctrl, timeout);
    // A timeout means nothing is held, so there is nothing to give back.
    if (err == SSP_ERR_TIMEOUT) {
        return err;
    }
    // A failed address set skips the transfer but still falls through to give the bus back.
    if (err == SSP_SUCCESS) {
        const i2c_api_master_t* lower = p_ctrl->p_bus->p_lower_lvl_api;
        i2c_ctrl_t* controller = p_ctrl->p_bus->p_lower_lvl_ctrl;
        switch (op) {
        case Operation::Read:
            err = lower->read(controller, p_data, bytes, restart);
            break;
        case Operation::Write:
            err = lower->write(controller, p_data, bytes, restart);
            break;
        case Operation::Reset:
            err = lower->reset(controller);
            break;
        }
    }
    // A successful write with restart keeps the hold and the following read without restart ends
    // it; any failure ends it, and a reset always does because it passes restart false.
    if (err != SSP_SUCCESS || !restart) {
        give_bus(p_ctrl);
    }
    return err;
}

ssp_err_t bus_read(sf_i2c_ctrl_t* p_ctrl, uint8_t* p_dest, uint32_t bytes, bool restart, ULONG timeout) {
    return with_bus(p_ctrl, Operation::Read, p_dest, bytes, restart, timeout);
}

ssp_err_t bus_write(sf_i2c_ctrl_t* p_ctrl, uint8_t* p_src, uint32_t bytes, bool restart, ULONG timeout) {
    return with_bus(p_ctrl, Operation::Write, p_src, bytes, restart, timeout);
}

ssp_err_t bus_reset(sf_i2c_ctrl_t* p_ctrl, ULONG timeout) {
    return with_bus(p_ctrl, Operation::Reset, nullptr, 0, false, timeout);
}

ssp_err_t bus_close(sf_i2c_ctrl_t* p_ctrl) {
    if (const ssp_err_t err = tlq::host::check_open(p_ctrl, kOpened); err != SSP_SUCCESS) {
        return err;
    }
    // An injected abort leaves the device open and the bus untouched.
    if (g_faults.close_aborts > 0) {
        --g_faults.close_aborts;
        return SSP_ERR_ABORTED;
    }
    if (p_ctrl->holds_bus) {
        give_bus(p_ctrl);
        return SSP_ERR_ABORTED;
    }
    sf_i2c_bus_t* bus = p_ctrl->p_bus;
    p_ctrl->opened = 0;
    // Clearing p_current makes the next transfer on the bus set its device's address.
    if (bus->p_current == p_ctrl) {
        bus->p_current = nullptr;
    }
    // The lock is left as it is; the next first open resets it.
    if (--bus->device_count == 0) {
        return bus->p_lower_lvl_api->close(bus->p_lower_lvl_ctrl);
    }
    return SSP_SUCCESS;
}

ssp_err_t bus_version(ssp_version_t* p_version) {
    if (p_version == nullptr) {
        return SSP_ERR_ASSERTION;
    }
    *p_version = ssp_version_t{0, 1, 0, 1};
    return SSP_SUCCESS;
}

} // namespace

namespace tlq::host {
I2cBusFaults& i2c_bus_faults() {
    return g_faults;
}
} // namespace tlq::host

// The order follows sf_i2c_api_t: open, read, write, reset, close, versionGet.
const sf_i2c_api_t g_sf_i2c_on_sf_i2c = {bus_open, bus_read, bus_write, bus_reset, bus_close, bus_version};
