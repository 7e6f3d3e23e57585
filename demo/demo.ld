/* The demo's program ROM: code in the even/odd ROM pair (0x0000-0x7FFF),
   tables and texts in the word-swapped ROM (0x8000-0xFFFF), variables in the
   work RAM at 0xFF0000 (cleared by the program at reset). */
OUTPUT_FORMAT("elf32-m68k")
ENTRY(reset)
MEMORY {
  code (rx) : ORIGIN = 0x000000, LENGTH = 0x8000
  data (r)  : ORIGIN = 0x008000, LENGTH = 0x8000
  ram (rw)  : ORIGIN = 0xFF0000, LENGTH = 0x1000
}
SECTIONS {
  .text : { KEEP(*(.vectors)) *(.text .text.*) } > code
  .rodata : { *(.rodata .rodata.*) } > data
  .bss (NOLOAD) : { *(.bss .bss.*) *(COMMON) } > ram
  /DISCARD/ : { *(.data .data.*) *(.comment) *(.note*) }
}
