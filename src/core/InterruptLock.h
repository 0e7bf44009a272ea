// A scope with interrupts disabled: while it lasts no interrupt and no other thread runs, so a
// group of words shared between threads is read or written whole. Keep the scope short.
#pragma once

#include "tx_api.h"

class InterruptLock {
  public:
    InterruptLock() : posture_(tx_interrupt_control(TX_INT_DISABLE)) {}
    ~InterruptLock() { tx_interrupt_control(posture_); }
    InterruptLock(const InterruptLock&) = delete;
    InterruptLock& operator=(const InterruptLock&) = delete;

  private:
    UINT posture_;
};
