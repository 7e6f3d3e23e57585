; CRC-16/CCITT (polynomial 0x1021, start 0xFFFF), bit by bit, over the first
; 1 KiB of ROM; the result goes to ram after each round.
	.include "board.inc"
	.text
start:
	ld	sp, ramEnd
round:
	ld	ix, 0
	ld	hl, 0xffff
	ld	bc, 1024
byte:
	ld	a, (ix+0)
	xor	h
	ld	h, a
	ld	e, 8
shift:
	add	hl, hl
	jr	nc, clear
	ld	a, h
	xor	0x10
	ld	h, a
	ld	a, l
	xor	0x21
	ld	l, a
clear:
	dec	e
	jr	nz, shift
	inc	ix
	dec	bc
	ld	a, b
	or	c
	jr	nz, byte
	ld	(ram), hl
	jr	round
