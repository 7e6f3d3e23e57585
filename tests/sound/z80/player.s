; A busy sound program, as a game's would be: YM2151 timer A at about 250 Hz
; drives a sequencer that keys the eight FM channels in turn (eight
; connections, feedback, the LFO's vibrato and tremolo) with notes read from
; the bank window, and starts OKI phrase 1 every eighth tick on one of the
; four voices. The command latch chooses the bank (its low two bits) and the
; fade latch the OKI's attenuation (its low three bits).
;   ram+0   ticks (8 bits)
	.include "board.inc"
	.equ	ticks, ram
	.equ	period, 224		; samples: 250 Hz
	.equ	ymKeyOn, 0x08
	.equ	ymKeyCode, 0x28
	.text
	jp	start

	.org	0x38
	push	af
	push	bc
	push	hl
	call	step
	ld	a, ymTimerControl
	ld	(ymAddress), a
	ld	a, 0x15			; reload A, IRQ A on, flag A reset
	ld	(ymData), a
	pop	hl
	pop	bc
	pop	af
	ei
	reti

start:
	di
	ld	sp, ramEnd
	im	1
	ld	hl, voices
setup:
	ld	a, (hl)
	or	a
	jr	z, running
	ld	(ymAddress), a
	inc	hl
	ld	a, (hl)
	ld	(ymData), a
	inc	hl
	call	ready
	jr	setup
running:
	ei
idle:
	halt
	jr	idle

ready:
	ld	a, (ymData)
	rlca
	jr	c, ready
	ret

; One tick: channel (ticks & 7) is keyed off, given the next note and keyed
; on with all four operators.
step:
	ld	a, (commandLatch)
	ld	(bankPort), a
	ld	a, (ticks)
	inc	a
	ld	(ticks), a
	ld	c, a
	and	7
	ld	b, a
	ld	a, ymKeyOn
	ld	(ymAddress), a
	ld	a, b
	ld	(ymData), a
	call	ready
	ld	a, c			; the note: bank byte (ticks / 8) & 0x3f
	rrca
	rrca
	rrca
	and	0x3f
	ld	l, a
	ld	h, bankWindow >> 8
	ld	a, ymKeyCode
	add	a, b
	ld	(ymAddress), a
	ld	a, (hl)
	ld	(ymData), a
	call	ready
	ld	a, ymKeyOn
	ld	(ymAddress), a
	ld	a, b
	or	0x78
	ld	(ymData), a
	call	ready
	ld	a, c
	and	7
	ret	nz
	ld	a, 0x81			; play phrase 1 ...
	ld	(okiPort), a
	ld	a, c			; ... on voice (ticks / 8) & 3
	rrca
	rrca
	rrca
	and	3
	ld	b, a
	ld	a, 0x10
	jr	z, 2f
1:	add	a, a
	djnz	1b
2:	ld	c, a
	ld	a, (fadeLatch)
	and	7
	or	c
	ld	(okiPort), a
	ret

; Register and value pairs, ending with register 0.
voices:
	.db	0x18, 0xc0		; LFO frequency
	.db	0x19, 0xa0		; PMD
	.db	0x19, 0x18		; AMD
	.db	0x1b, 0x02		; triangle wave
	.set	c, 0
	.rept	8
	.db	0x20 + c, 0xc0 | (c << 3) | c	; both outputs, feedback and connection c
	.db	0x38 + c, 0x21		; PMS 2, AMS 1
	.set	c, c + 1
	.endr
	.set	s, 0
	.rept	32
	.db	0x40 + s, 1 + (s & 3)	; MUL
	.db	0x60 + s, 0x18		; TL
	.db	0x80 + s, 0x1f		; AR
	.db	0xa0 + s, 0x88		; AMS-EN, D1R
	.db	0xc0 + s, 0x04		; D2R
	.db	0xe0 + s, 0x27		; D1L, RR
	.set	s, s + 1
	.endr
	.db	ymTimerAHigh, (1024 - period) >> 2
	.db	ymTimerALow, (1024 - period) & 3
	.db	ymTimerControl, 0x15	; load A, IRQ A on
	.db	0
