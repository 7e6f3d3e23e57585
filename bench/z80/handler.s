; Memory-mapped and port I/O through handlers: 16 chip ports written and
; read back each round, then an OUT and an IN.
	.include "board.inc"
	.text
start:
	ld	sp, ramEnd
round:
	ld	hl, ports
	ld	b, 16
loop:
	ld	(hl), b
	ld	a, (hl)
	inc	hl
	djnz	loop
	ld	a, (ports)
	out	(0x00), a
	in	a, (0x01)
	jr	round
