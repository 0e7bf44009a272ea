#include "supervision/NvRam.h"

#include "core/AppCrc32.h"
#include "core/AppVariables.h"
#include "synergy_gen/hal_data.h"
#include "ui/access/AccessLockoutKeeper.h"

S_NvRam gNvRam;
S_NvRam gNvRamSaveBuffer;
volatile uint32_t gPowerOffSeconds2017;
volatile uint32_t gIsNvRamValid;
volatile uint32_t gIsNvRamTransferComplete;
volatile uint8_t mNvRamTransferSucceeded;
uint32_t mNvRamErr;
uint32_t mNvRamCalculatedCrc;
uint32_t mCurrentNvPage;
uint32_t mNvRamWriteOverruns;
volatile uint32_t gNvRamUseState;
volatile uint32_t gNvRamAccessLockoutReading;
TX_SEMAPHORE mNvRamTransferSemaphore;

namespace {

bool mNvRamWriteInFlight; // a write was started and its end has not been seen
ULONG mNvRamWriteStartTick;

void chipSelect(ioport_level_t level) {
    (void)g_ioport.p_api->pinWrite(NV_RAM_CHIP_SELECT_PIN, level);
}

} // namespace

uint32_t nvRamBlockCrc(const S_NvRam* block) {
    return AppCrc32Words(&block->Seconds2017, NV_RAM_CRC_WORDS, NV_RAM_CRC_SEED);
}

void nvRamStart(void) {
    tx_semaphore_create(&mNvRamTransferSemaphore, "NvRamTransferSemaphore", 0);
    const ssp_err_t err = g_nvram_spi.p_api->open(g_nvram_spi.p_ctrl, g_nvram_spi.p_cfg);
    if (err != SSP_SUCCESS) {
        mNvRamErr = static_cast<uint32_t>(err) + 1u;
    }
}

void NvRamSpiCallBack(spi_callback_args_t* p_args) {
    chipSelect(IOPORT_LEVEL_HIGH);
    if (p_args->event == SPI_EVENT_TRANSFER_COMPLETE || p_args->event == SPI_EVENT_TRANSFER_ABORTED) {
        mNvRamTransferSucceeded = p_args->event == SPI_EVENT_TRANSFER_COMPLETE ? 1u : 0u;
        gIsNvRamTransferComplete = 1;
        tx_semaphore_ceiling_put(&mNvRamTransferSemaphore, 1);
    }
}

void prepareNvRamTransfer(void) {
    gIsNvRamTransferComplete = 0;
    mNvRamTransferSucceeded = 0;
    while (tx_semaphore_get(&mNvRamTransferSemaphore, TX_NO_WAIT) == TX_SUCCESS) {
    }
}

uint32_t recoverNvRamSpi(uint32_t cause) {
    chipSelect(IOPORT_LEVEL_HIGH);
    (void)g_nvram_spi.p_api->close(g_nvram_spi.p_ctrl);
    const uint32_t status = g_nvram_spi.p_api->open(g_nvram_spi.p_ctrl, g_nvram_spi.p_cfg);
    mNvRamErr = status != SSP_SUCCESS ? status : cause;
    mNvRamWriteInFlight = false;
    return status;
}

bool readNvRamBlock(uint32_t instruction) {
    prepareNvRamTransfer();
    gNvRam.Instruction = instruction;
    gNvRamSaveBuffer.Instruction = instruction;
    chipSelect(IOPORT_LEVEL_LOW);
    const ssp_err_t err = g_nvram_spi.p_api->writeRead(g_nvram_spi.p_ctrl, &gNvRam, &gNvRamSaveBuffer,
                                                       sizeof(S_NvRam), SPI_BIT_WIDTH_8_BITS);
    if (err != SSP_SUCCESS) {
        chipSelect(IOPORT_LEVEL_HIGH);
        mNvRamErr = err;
        return false;
    }
    if (tx_semaphore_get(&mNvRamTransferSemaphore, NV_RAM_READ_TIMEOUT_TICKS) != TX_SUCCESS) {
        (void)recoverNvRamSpi(SSP_ERR_TIMEOUT);
        return false;
    }
    if (mNvRamTransferSucceeded != 1u) {
        (void)recoverNvRamSpi(SSP_ERR_ABORTED);
        return false;
    }
    mNvRamCalculatedCrc = nvRamBlockCrc(&gNvRamSaveBuffer);
    return mNvRamCalculatedCrc == gNvRamSaveBuffer.Crc;
}

void PowerOnGetNvRam(void) {
    // The last-alive time comes from block 0 whenever its CRC holds; the lockout from the block
    // written last, which may be block 1, so both are read.
    S_NvRamAccessLockout lockout0;
    const bool valid0 = readNvRamBlock(NV_RAM_READ_BLOCK_0);
    if (valid0) {
        gNvRam = gNvRamSaveBuffer; // the spares are carried on
        lockout0 = gNvRamSaveBuffer.AccessLockout;
    }
    const bool valid1 = readNvRamBlock(NV_RAM_READ_BLOCK_1);
    if (valid1 && !valid0) {
        gNvRam = gNvRamSaveBuffer;
    }
    if (valid0 || valid1) {
        gIsNvRamValid = 1;
    } else {
        gNvRam.Seconds2017 = gSeconds2017;
        gIsNvRamValid = 0;
    }
    gNvRamAccessLockoutReading =
        AccessLockoutRestore(accessLockoutCurrentRecord(valid0 ? &lockout0 : nullptr,
                                                        valid1 ? &gNvRamSaveBuffer.AccessLockout : nullptr),
                             static_cast<uint32_t>(tx_time_get()));
    gPowerOffSeconds2017 = gNvRam.Seconds2017;
    AppPowerOnStatusSet(POWER_ON_NVRAM_OK);
}

void writeNvRamBlock(void) {
    if (gNvRamUseState != NV_RAM_NORMAL_USE) {
        return;
    }
    // The block must not change under a transfer still running. A pass that follows the last one
    // closely (after a long wait for a start-up record) leaves this second out; a write that has
    // not ended a second after its start has stalled, and the bus is recovered first.
    if (mNvRamWriteInFlight && gIsNvRamTransferComplete == 0u) {
        mNvRamWriteOverruns = mNvRamWriteOverruns + 1u;
        if (static_cast<ULONG>(tx_time_get() - mNvRamWriteStartTick) < NV_RAM_READ_TIMEOUT_TICKS) {
            return;
        }
        (void)recoverNvRamSpi(SSP_ERR_TIMEOUT);
    }
    gNvRam.Seconds2017 = gSeconds2017;
    AccessLockoutToNvRam(static_cast<uint32_t>(tx_time_get()), &gNvRam.AccessLockout);
    gNvRam.Crc = nvRamBlockCrc(&gNvRam);
    if (mCurrentNvPage == 0u) {
        gNvRam.Instruction = NV_RAM_WRITE_BLOCK_0;
        mCurrentNvPage = 1;
    } else {
        gNvRam.Instruction = NV_RAM_WRITE_BLOCK_1;
        mCurrentNvPage = 0;
    }
    gIsNvRamTransferComplete = 0;
    chipSelect(IOPORT_LEVEL_LOW);
    const ssp_err_t err =
        g_nvram_spi.p_api->write(g_nvram_spi.p_ctrl, &gNvRam, sizeof(S_NvRam), SPI_BIT_WIDTH_8_BITS);
    if (err != SSP_SUCCESS) {
        // Nothing was clocked: the chip must not stay selected until the next transfer.
        chipSelect(IOPORT_LEVEL_HIGH);
        mNvRamErr = static_cast<uint32_t>(err) + 1u;
        mNvRamWriteInFlight = false;
        return;
    }
    mNvRamWriteInFlight = true;
    mNvRamWriteStartTick = tx_time_get();
}
