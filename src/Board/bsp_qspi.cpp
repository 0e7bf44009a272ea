/*
 * Byte-level access to the quad-SPI controller for the NOR driver. A command is a run of SFMCOM
 * writes and reads closed by bsp_qspi_command_end. The XIP switch sets the controller's XIP fields
 * and uses a window read to carry the mode byte to the chip. The enter and exit entry points first
 * wait for any running command to end, and stop the system if it never does.
 */
#include "Board/bsp_qspi.h"

#include "Board/Jrw_Qspi.h"
#include "core/hal_entry.h"
#include "bsp_memory_windows.h"
#include "r_qspi_registers.h"

void bsp_qspi_command_write(const uint8_t* bytes, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        // Each write to SFMCOM sends one byte.
        R_QSPI->SFMCOM = bytes[i];
    }
}

void bsp_qspi_command_read(uint8_t* bytes, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        // Each read of SFMCOM clocks in one byte, and only its low 8 bits are kept.
        bytes[i] = (uint8_t)(R_QSPI->SFMCOM & 0xFFu);
    }
}

void bsp_qspi_command_end(void) {
    R_QSPI->SFMCMD = R_QSPI_SFMCMD_DCOM;
}

void bsp_qspi_direct_mode(bool on) {
    R_QSPI->SFMCMD = on ? R_QSPI_SFMCMD_DCOM : 0u;
}

void bsp_qspi_status_get(bool* p_write_in_progress) {
    const uint8_t command = NOR_CMD_ALL_READ_STATUS;
    uint8_t status = 0;
    bsp_qspi_command_write(&command, 1);
    bsp_qspi_command_read(&status, 1);
    bsp_qspi_command_end();
    *p_write_in_progress = (status & NOR_STATUS_WRITE_IN_PROGRESS) != 0;
}

// A read of the window carries the XIP mode byte to the chip.
static void dummyWindowRead(void) {
    (void)tlq_qspi_window_read32(JRW_QSPI_DEVICE_PHYSICAL_ADDRESS);
}

void bsp_qspi_xip_mode(bool enter) {
    bsp_qspi_direct_mode(false);
    // Keeps the other SFMSDC bits but clears the mode byte and the XIP enable, so each branch sets
    // them from scratch.
    const uint32_t sdc = R_QSPI->SFMSDC & ~(R_QSPI_SFMSDC_SFMXD_Msk | R_QSPI_SFMSDC_SFMXEN);
    if (enter) {
        R_QSPI->SFMSDC = sdc | (BSP_QSPI_XIP_MODE_ENTER << R_QSPI_SFMSDC_SFMXD_Pos) | R_QSPI_SFMSDC_SFMXEN;
        dummyWindowRead();
        // Waits for the XIP status bit up to the poll limit, then returns whether or not the bit
        // was seen.
        for (uint32_t polls = 0; polls < BSP_QSPI_XIP_POLL_LIMIT; ++polls) {
            if ((R_QSPI->SFMSDC & R_QSPI_SFMSDC_SFMXST) != 0) {
                break;
            }
        }
        return;
    }
    // Exit takes two window reads: the first, with XIP still enabled, carries the exit mode byte;
    // the second runs with XIP disabled. The status bit is then polled until it clears.
    R_QSPI->SFMSDC = sdc | (BSP_QSPI_XIP_MODE_EXIT << R_QSPI_SFMSDC_SFMXD_Pos) | R_QSPI_SFMSDC_SFMXEN;
    dummyWindowRead();
    R_QSPI->SFMSDC = sdc | (BSP_QSPI_XIP_MODE_EXIT << R_QSPI_SFMSDC_SFMXD_Pos);
    dummyWindowRead();
    for (uint32_t polls = 0; polls < BSP_QSPI_XIP_POLL_LIMIT; ++polls) {
        if ((R_QSPI->SFMSDC & R_QSPI_SFMSDC_SFMXST) == 0) {
            break;
        }
    }
}

// A command ends within microseconds. A controller that stays busy far longer will never serve
// the memory window again, which the code and the sounds are read through: a fatal stop.
static void waitWhileCommandBusy(void) {
    for (uint32_t polls = 0; polls < BSP_QSPI_COMMAND_POLL_LIMIT; ++polls) {
        if ((R_QSPI->SFMCST & R_QSPI_SFMCST_COMBSY) == 0) {
            return;
        }
    }
    SystemFatalErrorHandler(FATAL_ERROR_QSPI_BUSY);
}

void bsp_qspi_xip_enter(void) {
    waitWhileCommandBusy();
    bsp_qspi_xip_mode(true);
}

void bsp_qspi_xip_exit(void) {
    waitWhileCommandBusy();
    bsp_qspi_xip_mode(false);
}
