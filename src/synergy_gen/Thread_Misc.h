// The "Misc Thread": clock start, configuration saves, factory defaults and sounds.
#pragma once

#include <stdint.h>

#include "tx_api.h"
#include "sf_audio_playback_api.h"

#define THREAD_MISC_STACK_BYTES 1024u
#define THREAD_MISC_PRIORITY 11u

extern TX_THREAD Thread_Misc;
extern uint8_t Thread_Misc_stack[THREAD_MISC_STACK_BYTES];

// Creates the thread, auto-started; it passes the start-up gate, then runs its entry.
void Thread_Misc_create(void);
// The thread's body.
void Thread_Misc_entry(void);

// Audio playback framework over g_audio_dac and g_audio_timer: 44100 samples per second, its
// thread at priority 4, reporting through the Misc thread's message queue.
extern const sf_audio_playback_instance_t g_sf_audio_playback;
void sf_audio_playback_callback(sf_audio_playback_callback_args_t* p_args);
// Opens the audio playback framework (before the thread's entry).
void sf_audio_playback_init(void);
