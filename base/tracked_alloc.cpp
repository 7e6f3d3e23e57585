/*
 * Wraps malloc and free with a linked list that records blocks and their sizes. An allocation
 * appends a record and raises the totals; trackedFree looks the block up by address and releases
 * it only when it is listed. The test hooks set state that later allocations use up.
 */
#include "base/tracked_alloc.h"

#include <cstdlib>

#include "base/message_log.h"

namespace {

struct TrackedBlock {
  void* block;
  const char* label;
  uint32_t size;
  TrackedBlock* next;
  TrackedBlock* prev;
};

// Stands before the first record and lists no block itself. It gives the first record a prev too,
// so unlinking needs no special case.
TrackedBlock head{};
uint32_t runningTotal = 0;
uint32_t peakTotal = 0;
// With 2, two requests pass while the count drops to 0; the third fails and leaves -1, which ends
// the plan. 64 bits hold every uint32_t count besides -1.
int64_t blocksBeforeFailure = -1;  // requests that still succeed; -1: no failure planned
bool failNextRecord = false;

TrackedBlock* findRecord(const void* block) {
  for (TrackedBlock* r = head.next; r; r = r->next) {
    if (r->block == block) return r;
  }
  return nullptr;
}

}  // namespace

// The records go; the blocks they listed stay with their owners.
void trackedReset() {
  for (TrackedBlock* r = head.next; r;) {
    TrackedBlock* next = r->next;
    std::free(r);
    r = next;
  }
  head.next = nullptr;
  runningTotal = 0;
  peakTotal = 0;
}

void* trackedAlloc(uint32_t size, const char* label) { return trackedAllocPadded(size, 0, label); }

void* trackedAllocPadded(uint32_t size, uint32_t slack, const char* label) {
  messageLogWrite("Allocating %u bytes for %s...", size, label);
  size_t bytes = size_t(size) + slack;
  bool fail = blocksBeforeFailure == 0;
  if (blocksBeforeFailure >= 0) --blocksBeforeFailure;
  // malloc(0) may return null, which would look like a failure, so at least one byte is requested.
  void* block = fail ? nullptr : std::malloc(bytes ? bytes : 1);
  if (!block) {
    messageLogWrite("Failed\n");
    return nullptr;
  }
  messageLogWrite("Ok!\n");
  TrackedBlock* last = &head;
  while (last->next) last = last->next;
  auto* record = failNextRecord ? nullptr : static_cast<TrackedBlock*>(std::malloc(sizeof(TrackedBlock)));
  // Reached only once a block was obtained: a failed block request leaves a planned record failure
  // waiting.
  failNextRecord = false;
  if (record) {
    *record = TrackedBlock{block, label, size, nullptr, last};
    last->next = record;
  } else {
    messageLogWrite("%s info block allocation (%u bytes) failed\n", label, size);
  }
  runningTotal += size;
  if (runningTotal > peakTotal) peakTotal = runningTotal;
  return block;
}

void trackedFree(void* block) {
  TrackedBlock* record = block ? findRecord(block) : nullptr;
  if (!record) return;
  std::free(record->block);
  runningTotal -= record->size;
  record->prev->next = record->next;
  if (record->next) record->next->prev = record->prev;
  std::free(record);
}

uint32_t trackedTotal() { return runningTotal; }
uint32_t trackedPeak() { return peakTotal; }

uint32_t trackedCount() {
  uint32_t n = 0;
  for (TrackedBlock* r = head.next; r; r = r->next) ++n;
  return n;
}

bool trackedFind(const void* block, uint32_t* size, const char** label) {
  TrackedBlock* record = findRecord(block);
  if (!record) return false;
  // Either output pointer may be null when the caller does not want that value.
  if (size) *size = record->size;
  if (label) *label = record->label;
  return true;
}

void trackedFailNextBlock() { blocksBeforeFailure = 0; }
void trackedFailBlockAfter(uint32_t requests) { blocksBeforeFailure = requests; }
void trackedFailNextRecord() { failNextRecord = true; }
