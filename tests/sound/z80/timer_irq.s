; Counts the interrupts of YM2151 timer A (period 100 samples, 6400 T-states)
; in IM 1. The command latch at the start chooses the mode:
;   bit 0 set: the handler leaves the timer flag set, so INT stays asserted
;   bit 1 set: the timer runs with its IRQ disabled
;   ram+0,1   interrupts counted (16 bits)
;   ram+3     the status the last interrupt read
	.include "board.inc"
	.equ	counter, ram
	.equ	mode, ram + 2
	.equ	status, ram + 3
	.equ	period, 100		; samples
	.text
	jp	start

	.org	0x38
	push	af
	push	hl
	ld	hl, (counter)
	inc	hl
	ld	(counter), hl
	ld	a, (ymData)
	ld	(status), a
	ld	a, (mode)
	bit	0, a
	jr	nz, 1f
	ld	a, ymTimerControl
	ld	(ymAddress), a
	ld	a, 0x15			; reload A, IRQ A on, flag A reset
	ld	(ymData), a
1:	pop	hl
	pop	af
	ei
	reti

start:
	di
	ld	sp, ramEnd
	im	1
	ld	a, (commandLatch)
	ld	(mode), a
	ld	a, ymTimerAHigh
	ld	(ymAddress), a
	ld	a, (1024 - period) >> 2
	ld	(ymData), a
	call	ready
	ld	a, ymTimerALow
	ld	(ymAddress), a
	ld	a, (1024 - period) & 3
	ld	(ymData), a
	call	ready
	ld	a, ymTimerControl
	ld	(ymAddress), a
	ld	a, (mode)
	bit	1, a
	ld	a, 0x15			; load A, IRQ A on, flag A reset
	jr	z, 2f
	ld	a, 0x11			; load A, IRQ A off
2:	ld	(ymData), a
	ei
idle:
	halt
	jr	idle

ready:
	ld	a, (ymData)
	rlca
	jr	c, ready
	ret
