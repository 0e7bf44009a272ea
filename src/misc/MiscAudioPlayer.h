// The sound player of the Misc thread: plays the alarm and key clips stored in the QSPI flash's
// sound area through the audio playback framework, double-buffered, 16-bit signed samples at
// 44100 per second.
#pragma once

#include <stdint.h>

#include "sf_audio_playback_api.h"
#include "tx_api.h"

// Sound area of the QSPI flash (memory-window addresses).
#define START_ADDR_AUDIO_INDEX 0x60480000u   // clip start addresses, one 32-bit word per clip
#define START_ADDR_AUDIO_LENGTHS 0x60480400u // clip lengths in bytes
#define START_ADDR_AUDIO_FILES 0x60480800u
#define END_ADDR_AUDIO_FILES 0x607FFFFFu
#define AUDIO_QSPI_CAPACITY_BYTES 0x37F800u

#define AUDIO_BUFFER_BYTES 8192u
#define AUDIO_MESSAGE_WAIT_TICKS 10u
#define AUDIO_REFILL_RETRY_TICKS 2u
// The playback semaphore starts at 1: one refill may follow the start at once (the buffer after
// the silent one); every later refill waits for a buffer to have been played, so that a buffer is
// never refilled while it is still queued or playing.
#define AUDIO_PLAYBACK_SEMAPHORE_INITIAL_COUNT 1u

typedef enum e_audio_control_states {
    AUDIO_IDLE = 0,
    AUDIO_START_PLAYING = 1,
    AUDIO_PLAYING = 2,
    AUDIO_STOP_PLAYING = 3,
} E_AudioControlStates;

typedef enum e_sounds {
    SOUND_0 = 0,
    SOUND_1 = 1,
    SOUND_2 = 2,
    SOUND_3 = 3,
    NUMBER_OF_SOUNDS = 4,
} E_Sounds;

// The sound request: gCurrentSound with AUDIO_START_PLAYING in gAudioControlState. Both words
// change only under an interrupt lock, through the calls below and the Misc thread's own
// compare-and-set steps: the Misc thread takes a start request together with its sound (the word
// becomes AUDIO_PLAYING) and later clears the word to AUDIO_IDLE only while it holds no new start
// request, so a request posted while a clip starts, plays or ends is served on the next pass,
// whatever the threads' priorities.
extern volatile uint8_t gAudioControlState; // E_AudioControlStates
extern volatile uint8_t gCurrentSound;      // E_Sounds
// Requests posted since power-on, and those whose clip was not playable (sound number or index
// outside the sound area, e.g. no clips loaded).
extern volatile uint32_t gAudioSoundRequests;
extern uint32_t mAudioRequestsRefused;

// Any thread: requests `sound` (E_Sounds); a request not yet taken is replaced.
void MiscAudioRequestSound(uint8_t sound);

extern uint8_t g_file_buffer[2][AUDIO_BUFFER_BYTES];
extern uint32_t g_actual_size[2];
extern uint8_t g_current_buffer;
extern const uint8_t* p2StartWaveData;
extern const uint8_t* p2CurrentWaveData;
extern uint32_t mBytestoPlay;
extern uint32_t mBytesPlayed;
extern uint32_t mBytesLeft;
extern volatile uint32_t mIsAudioPlaying;
extern TX_SEMAPHORE g_sf_audio_playback_semaphore;
extern sf_audio_playback_data_t* p_audio_playback_data;
// Starts held back and clips ended early because the QSPI flash was in command mode (its memory
// window cannot be read then).
extern uint32_t mAudioStartsDeferred;
extern uint32_t mAudioClipsCutShort;

// Hold of the player for a job that erases or programs the QSPI flash (USB Thread): while the
// hold is requested no clip starts (a start request waits) and a clip that plays stops at the
// Misc thread's next pass; the Misc thread then acknowledges the request's number, after which
// nothing reads the sound area until the hold is released.
#define AUDIO_QSPI_HOLD_TIMEOUT_TICKS 100u
extern volatile uint32_t gAudioQspiHoldRequest;      // USB Thread: the hold's number, 0 when none
extern volatile uint32_t gAudioQspiHoldAcknowledged; // Misc thread: the number it has stopped for
extern uint32_t mAudioClipsStoppedForQspi;
// USB Thread: requests the hold and waits in 1-tick sleeps, at most
// AUDIO_QSPI_HOLD_TIMEOUT_TICKS, for the acknowledgement; 1 when the player is held.
uint32_t MiscAudioHoldForQspiJob(void);
// USB Thread: ends the hold (also after a hold that was not acknowledged).
void MiscAudioReleaseQspiJob(void);

// Creates "AudioPlaybackSemaphore".
void MiscAudioCreate(void);
// Serves the hold, then starts a requested clip (step of each Misc pass).
void MiscAudioServeRequest(void);
// Hands the next buffer over once one has been played (step of each Misc pass).
void MiscAudioRefill(void);
