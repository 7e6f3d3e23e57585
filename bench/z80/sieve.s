; Sieve of Eratosthenes over 0x700 numbers; the prime count goes to
; ram + 0x7f0 after each round.
	.include "board.inc"
	.equ	size, 0x700
	.text
start:
	ld	sp, ramEnd
round:
	ld	hl, ram
	ld	bc, size
clear:
	ld	(hl), 1
	inc	hl
	dec	bc
	ld	a, b
	or	c
	jr	nz, clear
	ld	de, 2			; candidate
	ld	ix, 0			; primes found
next:
	ld	hl, ram
	add	hl, de
	ld	a, (hl)
	or	a
	jr	z, skip
	inc	ix
	push	hl
mark:
	add	hl, de
	ld	a, h
	cp	(ram + size) >> 8
	jr	nc, marked
	ld	(hl), 0
	jr	mark
marked:
	pop	hl
skip:
	inc	de
	ld	a, d
	cp	size >> 8
	jr	c, next
	ld	(ram + 0x7f0), ix
	jr	round
