// I/O port driver: pin levels and directions. Pins are numbered 0xPPNN (port PP, pin NN).
#pragma once

#include <stdint.h>

#include "ssp_err.h"

typedef uint16_t ioport_port_pin_t;

#define IOPORT_PIN(port, pin) ((ioport_port_pin_t)(((port) << 8) | (pin)))

// The pins the program drives or reads.
#define IOPORT_PORT_00_PIN_08 IOPORT_PIN(0, 8)
#define IOPORT_PORT_00_PIN_09 IOPORT_PIN(0, 9)
#define IOPORT_PORT_00_PIN_10 IOPORT_PIN(0, 10)
#define IOPORT_PORT_02_PIN_03 IOPORT_PIN(2, 3)
#define IOPORT_PORT_03_PIN_14 IOPORT_PIN(3, 14)
#define IOPORT_PORT_04_PIN_03 IOPORT_PIN(4, 3)
#define IOPORT_PORT_04_PIN_04 IOPORT_PIN(4, 4)
#define IOPORT_PORT_04_PIN_05 IOPORT_PIN(4, 5)
#define IOPORT_PORT_04_PIN_06 IOPORT_PIN(4, 6)
#define IOPORT_PORT_04_PIN_14 IOPORT_PIN(4, 14)
#define IOPORT_PORT_04_PIN_15 IOPORT_PIN(4, 15)
#define IOPORT_PORT_05_PIN_11 IOPORT_PIN(5, 11)
#define IOPORT_PORT_05_PIN_12 IOPORT_PIN(5, 12)
#define IOPORT_PORT_07_PIN_00 IOPORT_PIN(7, 0)
#define IOPORT_PORT_07_PIN_01 IOPORT_PIN(7, 1)
#define IOPORT_PORT_07_PIN_02 IOPORT_PIN(7, 2)
#define IOPORT_PORT_07_PIN_03 IOPORT_PIN(7, 3)
#define IOPORT_PORT_07_PIN_06 IOPORT_PIN(7, 6)

typedef enum e_ioport_level {
    IOPORT_LEVEL_LOW = 0,
    IOPORT_LEVEL_HIGH = 1,
} ioport_level_t;

typedef enum e_ioport_direction {
    IOPORT_DIRECTION_INPUT = 0,
    IOPORT_DIRECTION_OUTPUT = 1,
} ioport_direction_t;

typedef struct st_ioport_pin_cfg {
    ioport_port_pin_t pin;
    ioport_direction_t direction;
    ioport_level_t initial_level; // for outputs
} ioport_pin_cfg_t;

typedef struct st_ioport_cfg {
    uint16_t number_of_pins;
    ioport_pin_cfg_t const* p_pin_cfg_data;
} ioport_cfg_t;

// Settings of one pin for pinCfg, ORed together.
#define IOPORT_CFG_PORT_DIRECTION_INPUT 0x0000u
#define IOPORT_CFG_PORT_DIRECTION_OUTPUT 0x0004u
#define IOPORT_CFG_PORT_OUTPUT_LOW 0x0000u
#define IOPORT_CFG_PORT_OUTPUT_HIGH 0x0001u
// The pin is an input of its external interrupt channel (edges on it raise the interrupt).
#define IOPORT_CFG_IRQ_ENABLE 0x4000u

typedef struct st_ioport_api {
    // Applies a pin configuration table (done once at reset, before the kernel starts).
    ssp_err_t (*init)(ioport_cfg_t const* p_cfg);
    ssp_err_t (*pinRead)(ioport_port_pin_t pin, ioport_level_t* p_level);
    ssp_err_t (*pinWrite)(ioport_port_pin_t pin, ioport_level_t level);
    ssp_err_t (*pinDirectionSet)(ioport_port_pin_t pin, ioport_direction_t direction);
    // Sets direction, output level and interrupt function of a pin at once (IOPORT_CFG_ bits).
    ssp_err_t (*pinCfg)(ioport_port_pin_t pin, uint32_t cfg);
} ioport_api_t;

typedef struct st_ioport_instance {
    ioport_api_t const* p_api;
} ioport_instance_t;

extern const ioport_api_t g_ioport_on_ioport;
