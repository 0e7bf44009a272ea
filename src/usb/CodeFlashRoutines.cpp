// The flash controller's protocol for the code flash: program/erase mode entry and exit, block
// erase, programming in 256-byte units, the command-locked state and the forced stop. Every
// function here runs from RAM and calls only register accesses and inline helpers.
#include "bsp_api.h"
#include "r_faci_registers.h"
#include "usb/CodeFlashUpdate.h"

namespace {

TLQ_RAM_FUNC bool waitReady(uint32_t polls) {
    for (uint32_t i = 0; i < polls; ++i) {
        if ((R_FACI->FSTATR & FACI_FSTATR_FRDY) != 0) {
            return true;
        }
    }
    return false;
}

TLQ_RAM_FUNC uint32_t enterProgramEraseMode(void) {
    R_FACI->FENTRYR = (uint16_t)(FACI_FENTRYR_KEY | FACI_FENTRYR_CODE_FLASH);
    for (uint32_t i = 0; i < CODE_FLASH_PE_ENTRY_POLLS; ++i) {
        if (R_FACI->FENTRYR == FACI_FENTRYR_CODE_FLASH) {
            return JRW_CODE_FLASH_OK;
        }
    }
    return JRW_ERR_PE_ENTRY;
}

// A command that does not finish is stopped; the routine then reports the time-out.
TLQ_RAM_FUNC uint32_t forcedStop(void) {
    FACI_COMMAND_BYTE = (uint8_t)FLASH_CMD_FORCED_STOP;
    (void)waitReady(CODE_FLASH_STOP_POLLS);
    return JRW_ERR_TIMEOUT;
}

// Why the controller locked its commands: the block's lock bit, a program or an erase error.
TLQ_RAM_FUNC uint32_t lockedResult(void) {
    if ((R_FACI->FASTAT & FACI_FASTAT_CMDLK) == 0) {
        return JRW_CODE_FLASH_OK;
    }
    const uint16_t reason = R_FACI->FPESTAT;
    const uint32_t status = R_FACI->FSTATR;
    if (reason == FACI_FPESTAT_PROGRAM_LOCKED || reason == FACI_FPESTAT_ERASE_LOCKED) {
        return JRW_ERR_CMD_LOCKED;
    }
    if ((status & FACI_FSTATR_PRGERR) != 0) {
        return JRW_ERR_WRITE_FAILED;
    }
    if ((status & FACI_FSTATR_ERSERR) != 0) {
        return JRW_ERR_ERASE_FAILED;
    }
    return JRW_ERR_CMD_LOCKED;
}

TLQ_RAM_FUNC uint32_t finishCommand(void) {
    if (!waitReady(CODE_FLASH_READY_POLLS)) {
        return forcedStop();
    }
    return lockedResult();
}

// Leaves program/erase mode whatever happened; the first failure is the result.
TLQ_RAM_FUNC uint32_t leaveProgramEraseMode(uint32_t result) {
    if (!waitReady(CODE_FLASH_STOP_POLLS) && result == JRW_CODE_FLASH_OK) {
        result = JRW_ERR_TIMEOUT;
    }
    if ((R_FACI->FASTAT & FACI_FASTAT_CMDLK) != 0) {
        FACI_COMMAND_BYTE = (uint8_t)FLASH_CMD_STATUS_CLEAR;
        if (result == JRW_CODE_FLASH_OK) {
            result = JRW_ERR_CMD_LOCKED;
        }
    }
    R_FACI->FENTRYR = (uint16_t)FACI_FENTRYR_KEY;
    if (R_FACI->FENTRYR != 0 && result == JRW_CODE_FLASH_OK) {
        result = JRW_ERR_PE_FAILURE;
    }
    return result;
}

TLQ_RAM_FUNC uint32_t programUnit(const uint8_t* source, uint32_t flash_address) {
    R_FACI->FSADDR = flash_address;
    FACI_COMMAND_BYTE = (uint8_t)FLASH_CMD_PROGRAM;
    FACI_COMMAND_BYTE = (uint8_t)(CODE_FLASH_PROGRAM_UNIT_BYTES / 2u);
    for (uint32_t i = 0; i < CODE_FLASH_PROGRAM_UNIT_BYTES; i += 2u) {
        FACI_COMMAND_HALFWORD = (uint16_t)(source[i] | (uint16_t)(source[i + 1u] << 8));
        uint32_t polls = 0;
        while ((R_FACI->FSTATR & FACI_FSTATR_DBFULL) != 0) {
            if (++polls >= CODE_FLASH_DATA_BUFFER_POLLS) {
                return forcedStop();
            }
        }
    }
    FACI_COMMAND_BYTE = (uint8_t)FLASH_CMD_FINAL;
    return finishCommand();
}

} // namespace

TLQ_RAM_FUNC uint32_t JrwCodeFlashEraseOneBlock(uint32_t block_address) {
    uint32_t result = enterProgramEraseMode();
    if (result != JRW_CODE_FLASH_OK) {
        return result;
    }
    R_FACI->FCPSR = (uint16_t)FACI_FCPSR_ERASE_SUSPEND_SUSPEND;
    R_FACI->FSADDR = block_address;
    FACI_COMMAND_BYTE = (uint8_t)FLASH_CMD_BLOCK_ERASE;
    FACI_COMMAND_BYTE = (uint8_t)FLASH_CMD_FINAL;
    result = finishCommand();
    return leaveProgramEraseMode(result);
}

TLQ_RAM_FUNC uint32_t JrwCodeFlashWriteOneBlock(const uint8_t* source, uint32_t flash_address,
                                                uint32_t bytes) {
    uint32_t result = enterProgramEraseMode();
    if (result != JRW_CODE_FLASH_OK) {
        return result;
    }
    for (uint32_t done = 0; done < bytes && result == JRW_CODE_FLASH_OK;
         done += CODE_FLASH_PROGRAM_UNIT_BYTES) {
        result = programUnit(source + done, flash_address + done);
        // A lock on the first unit is reported as an erase failure: the block was not ready.
        if (done == 0 && result != JRW_CODE_FLASH_OK && result != JRW_ERR_TIMEOUT) {
            result = JRW_ERR_ERASE_FAILED;
        }
    }
    return leaveProgramEraseMode(result);
}
