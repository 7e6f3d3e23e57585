; Measures the YM2151's busy flag: after each of 16 data writes it counts the
; status reads until busy has cleared, each write at a different phase of
; the chip's 64-clock sample. The first read comes 24 T-states after the
; write, each next one 33 after the last, so a flag of 64 clocks is seen
; three times: set, set, clear.
;   ram+0..15   the number of reads after each write
	.include "board.inc"
	.text
	di
	ld	sp, ramEnd
	ld	hl, ram
	ld	c, 16
write:
	ld	a, 0x20			; channel 0's connection: harmless
	ld	(ymAddress), a
	ld	a, c
	ld	(ymData), a
	ld	b, 0
poll:
	inc	b
	ld	a, (ymData)
	rlca
	jr	c, poll
	ld	(hl), b
	inc	hl
	ld	a, c			; 14 T-states a step: a new phase each time
delay:
	dec	a
	jp	nz, delay
	dec	c
	jr	nz, write
done:
	jr	done
