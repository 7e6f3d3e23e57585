// Shared by the sound chips' save-state files: fixed-width little-endian
// fields written to and read from a byte buffer, whatever the host's byte
// order and the records' padding.
#pragma once
#include <cstdint>

struct StateWriter {
  uint8_t* at;
  void u8(uint8_t v) { *at++ = v; }
  void u16(uint16_t v) {
    u8(uint8_t(v));
    u8(uint8_t(v >> 8));
  }
  void u32(uint32_t v) {
    u16(uint16_t(v));
    u16(uint16_t(v >> 16));
  }
  void u64(uint64_t v) {
    u32(uint32_t(v));
    u32(uint32_t(v >> 32));
  }
  void i16(int16_t v) { u16(uint16_t(v)); }
  void i32(int32_t v) { u32(uint32_t(v)); }
  void bytes(const uint8_t* from, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) u8(from[i]);
  }
};

// The caller checks the buffer's size before reading: the layouts are fixed.
struct StateReader {
  const uint8_t* at;
  uint8_t u8() { return *at++; }
  uint16_t u16() {
    uint16_t low = u8();
    return uint16_t(low | u8() << 8);
  }
  uint32_t u32() {
    uint32_t low = u16();
    return low | uint32_t(u16()) << 16;
  }
  uint64_t u64() {
    uint64_t low = u32();
    return low | uint64_t(u32()) << 32;
  }
  int16_t i16() { return int16_t(u16()); }
  int32_t i32() { return int32_t(u32()); }
  void bytes(uint8_t* to, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) to[i] = u8();
  }
};
