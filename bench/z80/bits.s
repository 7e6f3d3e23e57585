; Bit twiddling through CB, DD CB and FD CB opcodes on (IX+d) and (IY+d)
; and on registers; a round counter goes to ram + 0x7f0.
	.include "board.inc"
	.text
start:
	ld	sp, ramEnd
	ld	ix, ram
	ld	iy, ram + 0x100
round:
	ld	b, 0
loop:
	ld	(ix+1), b
	rlc	(ix+1)
	srl	(ix+1)
	set	3, (iy+2)
	res	3, (iy+2)
	bit	6, (ix+1)
	jr	z, low
	inc	(iy+5)
low:
	ld	a, (iy+2)
	xor	(ix+1)
	ld	(iy+3), a
	rl	c
	rr	d
	sla	e
	sra	a
	bit	0, e
	set	7, l
	res	1, h
	ld	e, (ix+1)
	djnz	loop
	ld	hl, (ram + 0x7f0)
	inc	hl
	ld	(ram + 0x7f0), hl
	jr	round
