/*
 * Plays sound clips stored in the QSPI flash through the audio playback framework, one
 * double-buffered clip at a time. Any thread asks for a sound through MiscAudioRequestSound, which
 * changes the control word with interrupts disabled. On the Misc thread, MiscAudioServeRequest
 * looks up the clip's address and length in the flash tables and starts with a silent buffer.
 * MiscAudioRefill then fills the other buffer each time it can take the playback semaphore. A QSPI
 * job first calls MiscAudioHoldForQspiJob and later MiscAudioReleaseQspiJob; serveQspiHold stops
 * any clip and acknowledges, so that nothing reads the flash window during the job.
 */
#include "misc/MiscAudioPlayer.h"

#include <string.h>

#include "Board/Jrw_Qspi.h"
#include "misc/MiscThread.h"
#include "synergy_gen/Thread_Misc.h"
#include "bsp_memory_windows.h"
#include "synergy_gen/message_data.h"

static_assert(sizeof(sf_audio_playback_data_t) <= SF_MESSAGE_BUFFER_BYTES,
              "an audio message fits a message buffer");

volatile uint8_t gAudioControlState;
volatile uint8_t gCurrentSound;
volatile uint32_t gAudioSoundRequests;
uint32_t mAudioRequestsRefused;

// Two buffers that are played in turn; g_actual_size holds how many bytes of each are to be
// played.
alignas(4) uint8_t g_file_buffer[2][AUDIO_BUFFER_BYTES];
uint32_t g_actual_size[2];
uint8_t g_current_buffer;
const uint8_t* p2StartWaveData;
const uint8_t* p2CurrentWaveData;
uint32_t mBytestoPlay;
uint32_t mBytesPlayed;
uint32_t mBytesLeft;
volatile uint32_t mIsAudioPlaying;
TX_SEMAPHORE g_sf_audio_playback_semaphore;
sf_audio_playback_data_t* p_audio_playback_data;
uint32_t mAudioStartsDeferred;
uint32_t mAudioClipsCutShort;
volatile uint32_t gAudioQspiHoldRequest;
volatile uint32_t gAudioQspiHoldAcknowledged;
uint32_t mAudioClipsStoppedForQspi;

static uint32_t mAudioQspiHoldNumber;

void MiscAudioRequestSound(uint8_t sound) {
    // Disabling interrupts keeps the sound, the request count and the control word consistent for
    // takeStartRequest, which reads them the same way.
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    gCurrentSound = sound;
    gAudioSoundRequests = gAudioSoundRequests + 1u;
    gAudioControlState = AUDIO_START_PLAYING;
    tx_interrupt_control(posture);
}

// Misc thread: takes a start request with its sound; the word says playing from here on.
static bool takeStartRequest(uint8_t* sound) {
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    const bool requested = gAudioControlState == AUDIO_START_PLAYING;
    if (requested) {
        *sound = gCurrentSound;
        gAudioControlState = AUDIO_PLAYING;
    }
    tx_interrupt_control(posture);
    return requested;
}

// Misc thread: the player is idle, unless a start request came in since the word was read; that
// one stays for the next pass.
static void idleUnlessRequested(void) {
    const UINT posture = tx_interrupt_control(TX_INT_DISABLE);
    if (gAudioControlState != AUDIO_START_PLAYING) {
        gAudioControlState = AUDIO_IDLE;
    }
    tx_interrupt_control(posture);
}

uint32_t MiscAudioHoldForQspiJob(void) {
    // The hold number wraps past zero to 1, because a zero request word means no hold.
    mAudioQspiHoldNumber = mAudioQspiHoldNumber + 1u == 0 ? 1u : mAudioQspiHoldNumber + 1u;
    gAudioQspiHoldRequest = mAudioQspiHoldNumber;
    // Checks AUDIO_QSPI_HOLD_TIMEOUT_TICKS + 1 times, one tick apart; 0 means the Misc thread did
    // not acknowledge this hold number in time.
    for (uint32_t tick = 0; tick <= AUDIO_QSPI_HOLD_TIMEOUT_TICKS; ++tick) {
        if (gAudioQspiHoldAcknowledged == mAudioQspiHoldNumber) {
            return 1;
        }
        tx_thread_sleep(1);
    }
    return 0;
}

void MiscAudioReleaseQspiJob(void) {
    gAudioQspiHoldRequest = 0;
}

// Misc thread: a held player reads nothing from the sound area.
static bool serveQspiHold(void) {
    const uint32_t request = gAudioQspiHoldRequest;
    if (request == 0) {
        // With no hold asked for, the acknowledgment is cleared so that an old number cannot
        // answer a later hold.
        gAudioQspiHoldAcknowledged = 0;
        return false;
    }
    if (mIsAudioPlaying != 0) {
        mIsAudioPlaying = 0;
        // Marking the whole clip as played and clearing mIsAudioPlaying makes MiscAudioRefill do
        // nothing more with it.
        mBytesPlayed = mBytestoPlay;
        idleUnlessRequested();
        mAudioClipsStoppedForQspi = mAudioClipsStoppedForQspi + 1u;
    }
    // The acknowledgment echoes the request's number, which is what MiscAudioHoldForQspiJob waits
    // for.
    gAudioQspiHoldAcknowledged = request;
    return true;
}

void MiscAudioCreate(void) {
    const UINT status = tx_semaphore_create(&g_sf_audio_playback_semaphore, (CHAR*)"AudioPlaybackSemaphore",
                                            AUDIO_PLAYBACK_SEMAPHORE_INITIAL_COUNT);
    MiscCountError(status);
}

static uint32_t readWindowWord(uint32_t address) {
    uint32_t value;
    memcpy(&value, tlq_qspi_window(address), sizeof(value));
    return value;
}

// Hands buffer g_current_buffer to the playback framework as one audio message.
static void playCurrentBuffer(void) {
    sf_message_header_t* p_header = NULL;
    const sf_message_acquire_cfg_t acquire = {false};
    ssp_err_t err =
        g_sf_message.p_api->bufferAcquire(g_sf_message.p_ctrl, &p_header, &acquire, AUDIO_MESSAGE_WAIT_TICKS);
    if (err != SSP_SUCCESS || p_header == NULL) {
        // A success that still yields no header is counted as an assertion error.
        MiscCountError((uint32_t)(err != SSP_SUCCESS ? err : SSP_ERR_ASSERTION));
        return;
    }
    p_audio_playback_data = (sf_audio_playback_data_t*)p_header;
    memset(&p_audio_playback_data->header, 0, sizeof(p_audio_playback_data->header));
    p_audio_playback_data->header.event_code = SF_MESSAGE_EVENT_AUDIO_START;
    p_audio_playback_data->type.scale_bits_max = 16u;
    p_audio_playback_data->type.is_signed = 1u;
    p_audio_playback_data->size_bytes = g_actual_size[g_current_buffer];
    // The framework is pointed straight at the module's buffer, so a buffer must not be refilled
    // while it is being played.
    p_audio_playback_data->p_data = g_file_buffer[g_current_buffer];
    err = g_sf_audio_playback.p_api->start(g_sf_audio_playback.p_ctrl, p_audio_playback_data, TX_NO_WAIT);
    MiscCountError((uint32_t)err);
}

// A request whose clip cannot be played ends here.
static void refuseRequest(void) {
    mIsAudioPlaying = 0;
    mAudioRequestsRefused = mAudioRequestsRefused + 1u;
    idleUnlessRequested();
}

void MiscAudioServeRequest(void) {
    // During a hold a pending start stays pending and is counted as deferred; other states fall
    // through to the checks below.
    if (serveQspiHold() && gAudioControlState == AUDIO_START_PLAYING) {
        mAudioStartsDeferred = mAudioStartsDeferred + 1u;
        return;
    }
    const uint8_t state = gAudioControlState;
    // A control word above AUDIO_STOP_PLAYING is not a known state and puts the player back to
    // idle, unless a new start came in.
    if (state > AUDIO_STOP_PLAYING) {
        idleUnlessRequested();
        return;
    }
    if (state != AUDIO_START_PLAYING) {
        return; // playing and stop requests carry on: a clip is not cut short
    }
    // The sound area can only be read through the memory window, which a QSPI job in command
    // mode takes away: the request waits for the job to end.
    if (!JrwQspiIsMemoryWindowReadable()) {
        mAudioStartsDeferred = mAudioStartsDeferred + 1u;
        return;
    }
    uint8_t requested = 0;
    // The request is read again under disabled interrupts; a false here means the word changed
    // since it was read above.
    if (!takeStartRequest(&requested)) {
        return;
    }
    const uint32_t sound = requested;
    if (sound >= NUMBER_OF_SOUNDS) {
        refuseRequest();
        return;
    }
    const uint32_t address = readWindowWord(START_ADDR_AUDIO_INDEX + 4u * sound);
    const uint32_t length = readWindowWord(START_ADDR_AUDIO_LENGTHS + 4u * sound);
    // The table entry must point inside the sound area and the clip must end at or before
    // END_ADDR_AUDIO_FILES; the sum is taken in 64 bits so that a large length cannot wrap past
    // the check. A clip starting 4 bytes before the end with length 8 is refused.
    if (address < START_ADDR_AUDIO_FILES || address > END_ADDR_AUDIO_FILES ||
        length > AUDIO_QSPI_CAPACITY_BYTES ||
        (uint64_t)address + length > (uint64_t)END_ADDR_AUDIO_FILES + 1u) {
        refuseRequest();
        return;
    }

    g_current_buffer = 0;
    // Both buffers are zeroed, so the first buffer handed over plays silence at full size.
    memset(g_file_buffer, 0, sizeof(g_file_buffer));
    g_actual_size[0] = AUDIO_BUFFER_BYTES;
    g_actual_size[1] = AUDIO_BUFFER_BYTES;
    p2StartWaveData = tlq_qspi_window(address);
    p2CurrentWaveData = p2StartWaveData;
    mBytesPlayed = 0;
    mBytestoPlay = length;
    (void)tx_semaphore_ceiling_put(&g_sf_audio_playback_semaphore, 1);
    playCurrentBuffer(); // the first buffer is silence; the clip follows in the next
    // Set after the first buffer is handed over, so MiscAudioRefill only starts refilling once
    // playback has begun.
    mIsAudioPlaying = 1;
}

void MiscAudioRefill(void) {
    if (mIsAudioPlaying != 1u) {
        return;
    }
    // Each refill takes one count without waiting; when there is none, the thread sleeps
    // AUDIO_REFILL_RETRY_TICKS and returns to try again on a later pass.
    if (tx_semaphore_get(&g_sf_audio_playback_semaphore, TX_NO_WAIT) != TX_SUCCESS) {
        tx_thread_sleep(AUDIO_REFILL_RETRY_TICKS);
        return;
    }
    if (!JrwQspiIsMemoryWindowReadable()) {
        // A QSPI job took the flash: the clip ends with what was already handed over.
        mAudioClipsCutShort = mAudioClipsCutShort + 1u;
        mBytesPlayed = mBytestoPlay;
        mIsAudioPlaying = 0;
        idleUnlessRequested();
        return;
    }
    const uint8_t next = (uint8_t)(g_current_buffer ^ 1u);
    // A full buffer is copied while at least one buffer of clip remains. For a clip of 2.5 buffers
    // the refills copy one, one, then half a buffer padded with zeros, and that last refill ends
    // the clip.
    const uint32_t remaining = mBytestoPlay - mBytesPlayed;
    if (remaining >= AUDIO_BUFFER_BYTES) {
        memcpy(g_file_buffer[next], p2CurrentWaveData, AUDIO_BUFFER_BYTES);
        g_actual_size[next] = AUDIO_BUFFER_BYTES;
        p2CurrentWaveData += AUDIO_BUFFER_BYTES;
        mBytesPlayed += AUDIO_BUFFER_BYTES;
    } else {
        mBytesLeft = remaining;
        memcpy(g_file_buffer[next], p2CurrentWaveData, remaining);
        memset(g_file_buffer[next] + remaining, 0, AUDIO_BUFFER_BYTES - remaining);
        // The last buffer's size is the clip's remainder, so the zero padding is not handed to the
        // framework as audio.
        g_actual_size[next] = remaining;
        p2CurrentWaveData += remaining;
        idleUnlessRequested();
        mIsAudioPlaying = 0;
        mBytesPlayed = mBytestoPlay;
    }
    g_current_buffer = next;
    playCurrentBuffer();
}
