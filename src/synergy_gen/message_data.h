// The two thread message queues and the message framework that routes touch messages to the HMI
// thread and audio playback messages to the Misc thread.
#pragma once

#include "sf_message_api.h"
#include "tx_api.h"

#define THREAD_MESSAGE_QUEUE_MESSAGES 16u
#define SF_MESSAGE_WORK_BUFFER_BYTES 2048u
#define SF_MESSAGE_BUFFER_BYTES 24u

extern TX_QUEUE Thread_HMI_message_queue;  // "HMI Display Thread Message Queue"
extern TX_QUEUE Thread_Misc_message_queue; // "Misc Thread Message Queue"
extern const sf_message_instance_t g_sf_message;

// Creates the queues.
void g_message_init(void);
// Creates the queues and opens the message framework.
void sf_message_init(void);
