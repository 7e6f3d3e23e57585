// Address errors raised as the chip raises them (with the debugger's
// address-error hook set).
#include "cpu68k/cpu_internal.h"

namespace m68k {

bool raiseAddressErrorOf(uintptr_t) { return false; }

}  // namespace m68k
