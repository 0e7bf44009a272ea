/*
 * Brings up the quad-SPI controller and the NOR flash, then serves erase, program and status
 * requests in direct-communication mode. JrwQspiInit runs once: it powers the controller, resets
 * the chip, stores its three ID bytes and type in the shared m* globals, sets the chip's quad bit
 * when it is clear, and returns the controller to the memory window. Erase and program calls
 * belong between JrwQspiOpen and JrwQspiClose. For that whole bracket mQspiCommandMode is 1, and
 * other code reads it through JrwQspiIsMemoryWindowReadable.
 */
#include "Board/Jrw_Qspi.h"

#include "bsp_api.h"
#include "bsp_delay.h"
#include "Board/bsp_qspi.h"
#include "r_qspi_registers.h"
#include "r_system_clock_registers.h"

uint8_t mManufacturerId;
uint8_t mMemoryType;
uint8_t mMemoryCapacity;
uint32_t mNorFlashChipType;

// Set while the controller is (or is being switched) in direct-communication mode: readers of
// the memory window check it, since the window serves no reads then.
static volatile uint32_t mQspiCommandMode;

// A one-byte command with no data; ending the command raises chip select, so the chip acts on the
// byte.
static void sendCommand(uint8_t command) {
    bsp_qspi_command_write(&command, 1);
    bsp_qspi_command_end();
}

// The command and its one reply byte share a single chip-select cycle.
static uint8_t readRegister(uint8_t command) {
    uint8_t value = 0;
    bsp_qspi_command_write(&command, 1);
    bsp_qspi_command_read(&value, 1);
    bsp_qspi_command_end();
    return value;
}

// The address goes out most significant byte first in 24 bits, so bits above 23 are dropped. Chip
// select stays low here, so the caller can append data, and the caller must end the command
// itself.
static void sendAddressCommand(uint8_t command, uint32_t address) {
    const uint8_t bytes[4] = {command, (uint8_t)(address >> 16), (uint8_t)(address >> 8), (uint8_t)address};
    bsp_qspi_command_write(bytes, sizeof(bytes));
}

// Returns once the write-in-progress bit reads clear, or after NOR_STATUS_WRITE_POLL_LIMIT status
// reads either way; the caller is not told which.
static void pollWhileWriteInProgress(void) {
    for (uint32_t polls = 0; polls < NOR_STATUS_WRITE_POLL_LIMIT; ++polls) {
        if ((readRegister(NOR_CMD_ALL_READ_STATUS) & NOR_STATUS_WRITE_IN_PROGRESS) == 0) {
            return;
        }
    }
}

// All three ID bytes must match one known triple. Any other combination gives MEM_CHIP_UNKNOWN,
// and then JrwQspiInit writes no register of the chip.
static uint32_t classifyChip(uint8_t manufacturer, uint8_t type, uint8_t capacity) {
    if (manufacturer == 0x9Du && type == 0x60u && capacity == 0x18u) {
        return MEM_CHIP_ISSI_IS25LP128;
    }
    if (manufacturer == 0x01u && type == 0x20u && capacity == 0x18u) {
        return MEM_CHIP_CYPRESS_S25FL127;
    }
    return MEM_CHIP_UNKNOWN;
}

static void startController(void) {
    // Register protection is opened only around the module-stop write that powers the controller,
    // and closed again straight after.
    R_SYSTEM_CLOCK->PRCR = (uint16_t)(R_SYSTEM_PRCR_KEY | R_SYSTEM_PRCR_PRC1);
    R_MSTP->MSTPCRB = R_MSTP->MSTPCRB & ~R_MSTP_MSTPCRB_QSPI;
    R_SYSTEM_CLOCK->PRCR = (uint16_t)R_SYSTEM_PRCR_KEY;

    R_QSPI->SFMSPC = 0x10u;
    R_QSPI->SFMCST = 0u;
    R_QSPI->SFMSIC = 0u;
    R_QSPI->SFMPMD = 0u;
    R_QSPI->SFMCNT1 = 0u;
    R_QSPI->SFMSMD = (R_QSPI->SFMSMD & ~R_QSPI_SFMSMD_SFMRM_Msk) | R_QSPI_SFMSMD_SFMRM_FAST_READ_QUAD_IO;
    R_QSPI->SFMSSC = (R_QSPI->SFMSSC & ~R_QSPI_SFMSSC_SFMSW_Msk) | 1u;
    R_QSPI->SFMSKC = R_QSPI->SFMSKC & ~R_QSPI_SFMSKC_SFMDTY_Msk;
    // The flag becomes 1 before direct mode starts, so no reader sees the window as readable while
    // it is being switched.
    mQspiCommandMode = 1;
    bsp_qspi_direct_mode(true);
}

void JrwQspiInit(void) {
    startController();

    // The chip is taken out of any XIP state and then reset, so the ID and register reads below
    // start from a known state; the delay gives the reset time to finish.
    sendCommand(NOR_CMD_S25FL127_XIP_EXIT);
    sendCommand(NOR_CMD_ALL_ENABLE_SOFTWARE_RESET);
    sendCommand(NOR_CMD_ALL_SOFTWARE_RESET);
    R_BSP_SoftwareDelay(150u, BSP_DELAY_UNITS_MICROSECONDS);

    const uint8_t readId = NOR_CMD_ALL_READ_ID;
    uint8_t id[3] = {0, 0, 0};
    bsp_qspi_command_write(&readId, 1);
    bsp_qspi_command_read(id, sizeof(id));
    bsp_qspi_command_end();
    mManufacturerId = id[0];
    mMemoryType = id[1];
    mMemoryCapacity = id[2];
    mNorFlashChipType = classifyChip(id[0], id[1], id[2]);

    uint8_t status = readRegister(NOR_CMD_ALL_READ_STATUS);
    uint8_t config = readRegister(NOR_CMD_ALL_READ_CONFIG);

    // The Cypress part keeps its quad bit in the configuration register, written as the second
    // data byte after status. The ISSI part keeps it in status, so that branch writes status
    // alone.
    if (mNorFlashChipType == MEM_CHIP_CYPRESS_S25FL127 && (config & NOR_CYPRESS_CONFIG_QUAD) == 0) {
        status = readRegister(NOR_CMD_ALL_READ_STATUS);
        config = readRegister(NOR_CMD_ALL_READ_CONFIG);
        sendCommand(NOR_CMD_ALL_WRITE_ENABLE);
        const uint8_t write[3] = {NOR_CMD_ALL_WRITE_STATUS, status,
                                  (uint8_t)(config | NOR_CYPRESS_CONFIG_QUAD)};
        bsp_qspi_command_write(write, sizeof(write));
        bsp_qspi_command_end();
        pollWhileWriteInProgress();
    } else if (mNorFlashChipType == MEM_CHIP_ISSI_IS25LP128 && (status & NOR_ISSI_STATUS_QUAD_ENABLE) == 0) {
        sendCommand(NOR_CMD_ALL_WRITE_ENABLE);
        const uint8_t write[2] = {NOR_CMD_ALL_WRITE_STATUS, NOR_ISSI_STATUS_QUAD_ENABLE};
        bsp_qspi_command_write(write, sizeof(write));
        bsp_qspi_command_end();
        pollWhileWriteInProgress();
    }

    // Switches back to the memory window; the barrier orders that switch before the flag clears
    // for readers.
    bsp_qspi_direct_mode(false);
    __DMB();
    mQspiCommandMode = 0;
}

uint32_t JrwQspiOpen(void) {
    mQspiCommandMode = 1;
    __DMB();
    bsp_qspi_xip_exit();
    bsp_qspi_direct_mode(true);
    return 0;
}

uint32_t JrwQspiClose(void) {
    bsp_qspi_xip_enter();
    __DMB();
    mQspiCommandMode = 0;
    return 1;
}

uint32_t JrwQspiSectorErase(uint32_t address) {
    sendCommand(NOR_CMD_ALL_WRITE_ENABLE);
    sendAddressCommand(NOR_CMD_ALL_BLOCK_ERASE_64K, address);
    bsp_qspi_command_end();
    sendCommand(NOR_CMD_ALL_WRITE_DISABLE);
    return 0;
}

// A count of 0 passes this check, and then only the command and address are sent.
uint32_t JrwQspiPageProgram(uint32_t address, const uint8_t* p_source, uint32_t count) {
    if (count > JRW_QSPI_PAGE_BYTES) {
        return JRW_QSPI_ERR_TOO_MANY_BYTES;
    }
    sendCommand(NOR_CMD_ALL_WRITE_ENABLE);
    sendAddressCommand(NOR_CMD_ALL_PAGE_PROGRAM, address);
    bsp_qspi_command_write(p_source, count);
    bsp_qspi_command_end();
    sendCommand(NOR_CMD_ALL_WRITE_DISABLE);
    return 0;
}

uint32_t JrwQspiGetStatus(bool* p_write_in_progress) {
    bsp_qspi_status_get(p_write_in_progress);
    return 0;
}

bool JrwQspiIsMemoryWindowReadable(void) {
    return mQspiCommandMode == 0;
}
