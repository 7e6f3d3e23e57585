// A Z80 on 64 KiB of flat memory, all pages direct, with helpers to place
// code, and optional handler pages that count and log their accesses.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "z80/z80.h"

class Z80Machine : public ::testing::Test {
 protected:
  static constexpr uint16_t kStackTop = 0xF000;

  struct Access {
    uint16_t address;
    uint8_t value;
    bool write;
  };

  Z80Machine() : memory(0x10000, 0) {
    z80BusInit(bus);
    z80MapRead(bus, 0, 0x10000, memory.data());
    z80MapWrite(bus, 0, 0x10000, memory.data());
    bus.user = this;
    bus.read = [](void* user, uint16_t a) -> uint8_t {
      auto* m = static_cast<Z80Machine*>(user);
      m->log.push_back({a, m->memory[a], false});
      return m->memory[a];
    };
    bus.write = [](void* user, uint16_t a, uint8_t v) {
      auto* m = static_cast<Z80Machine*>(user);
      m->log.push_back({a, v, true});
      m->memory[a] = v;
    };
    bus.in = [](void* user, uint16_t port) -> uint8_t {
      auto* m = static_cast<Z80Machine*>(user);
      m->ports.push_back({port, 0, false});
      return static_cast<uint8_t>(port >> 8);
    };
    bus.out = [](void* user, uint16_t port, uint8_t v) {
      static_cast<Z80Machine*>(user)->ports.push_back({port, v, true});
    };
    z80Reset(s);
    s.sp = kStackTop;
  }

  // Sends the pages of [first, first + size) through the logging handlers.
  void useHandlers(uint16_t first, uint32_t size) {
    z80MapRead(bus, first, size, nullptr);
    z80MapWrite(bus, first, size, nullptr);
  }

  void code(uint16_t address, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) memory[address++] = b;
  }
  uint16_t wordAt(uint16_t a) const {
    return static_cast<uint16_t>(memory[a] | (memory[static_cast<uint16_t>(a + 1)] << 8));
  }
  int32_t step() { return z80Step(s, bus); }
  int32_t run(int32_t tStates) { return z80Run(s, bus, tStates); }

  std::vector<uint8_t> memory;
  Z80Bus bus{};
  Z80State s{};
  std::vector<Access> log;    // handler-page memory accesses
  std::vector<Access> ports;  // IN and OUT
};
