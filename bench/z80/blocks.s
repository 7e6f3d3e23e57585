; Block moves: 2 KiB from the ROM bank into RAM with LDIR, the lower half
; over the upper half with LDDR, then a CPIR search through RAM.
	.include "board.inc"
	.text
start:
	ld	sp, ramEnd
round:
	ld	hl, bank
	ld	de, ram
	ld	bc, 0x800
	ldir
	ld	hl, ram + 0x3ff
	ld	de, ram + 0x7ff
	ld	bc, 0x400
	lddr
	ld	hl, ram
	ld	bc, 0x800
	ld	a, 0xa5
	cpir
	jr	round
