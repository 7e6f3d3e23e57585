/* The C test program's image: vectors and code from address 0 in the
   program ROM, variables and the stack in the work RAM at 0xFF0000. */
OUTPUT_FORMAT("elf32-m68k")
ENTRY(_start)
MEMORY {
  rom (rx) : ORIGIN = 0x000000, LENGTH = 0x10000
  ram (rw) : ORIGIN = 0xFF0000, LENGTH = 0x10000
}
SECTIONS {
  .text : { KEEP(*(.vectors)) *(.text .text.*) *(.rodata .rodata.*) } > rom
  .bss (NOLOAD) : { __bss_start = .; *(.bss .bss.* COMMON) *(.data .data.*) __bss_end = .; } > ram
  __stack_top = ORIGIN(ram) + LENGTH(ram) - 0x100;
  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame) }
}
