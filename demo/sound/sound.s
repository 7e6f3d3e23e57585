; The Bravik Demo's sound program, for the Z80 of the sound board.
;
; YM2151 timer A interrupts (IM 1) every 437 samples, 128 times a second;
; each interrupt is one tick: the command latch and the fade latch are read
; and the sequencer moves the tune on by one tick. Between ticks the Z80
; waits in HALT.
;
; Commands (the command latch). The 68000 flips bit 7 with every command it
; sends, so that the same command sent twice is still a new value; the
; program acts on each change of the latch, on its low seven bits:
;   01  shot        OKI phrase 1 on voice 0
;   02  hit         OKI phrase 2 on voice 1
;   03  coin        OKI phrase 3 on voice 2
;   10  the tune from the top          11  the tune stops
;   20-27  only track 0-7 is heard     28  every track is heard
; Any other value (7F: the latch's power-on FF) does nothing. A new effect
; cuts the one its voice still plays.
;
; The fade latch is the music's level: FF (its power-on value) full, 00
; silent. Each carrier's TL is raised by (FF - level) / 2 steps of 0.75 dB,
; up to 127; the effects keep their level.
;
; The tune (tune.inc) is read through the header at 0x0100, which
; tests/demo reads as well:
;   0100  number of tracks          0101  ticks per step (a sixteenth note)
;   0102  samples per tick (word)   0104  a record of 6 bytes per track:
;         channel, gate (ticks before a note's end at which its key goes
;         off), patch address (word), event list address (word)
; An event is a note (a MIDI note number, 60 = middle C; 0 = a rest) and
; its length in steps; the byte FF sends the track back to its first event.
	.include "board.inc"

	.equ	timerPeriod, 437	; samples of the YM2151 (55,930 Hz) a tick
	.equ	ticksPerStep, 16	; 120 beats a minute
	.equ	tuneLoop, 0xff

; Work RAM.
	.equ	lastCommand, ram	; the latches as last read
	.equ	lastFade, ram + 1
	.equ	fadeTl, ram + 2		; TL steps added to the carriers
	.equ	playing, ram + 3	; nonzero while the tune runs
	.equ	solo, ram + 4		; the only track keyed on, FF: all of them
	.equ	tracks, ram + 0x10	; one record per track:
	.equ	tChannel, 0		;   its YM2151 channel
	.equ	tGate, 1
	.equ	tPatch, 2		;   (word)
	.equ	tLoop, 4		;   the first event (word)
	.equ	tNext, 6		;   the next event (word)
	.equ	tWait, 8		;   ticks until the next event (word)
	.equ	tGateLeft, 10		;   ticks until the key goes off, 0: none (word)
	.equ	tIndex, 12		;   the track's number
	.equ	trackState, 16

	.text
	jp	start

	.org	0x38
	push	af
	push	bc
	push	de
	push	hl
	push	ix
	ld	de, ymTimerControl << 8 | timerRun
	call	ymWrite
	call	tick
	pop	ix
	pop	hl
	pop	de
	pop	bc
	pop	af
	ei
	reti

	.org	0x66			; NMI is not wired on the board
	retn

	.org	0x100
tune:
	.db	trackCount, ticksPerStep
	.dw	timerPeriod
	.include "tune.inc"

start:
	di
	ld	sp, ramEnd
	im	1
	ld	hl, ram
	ld	de, ram + 1
	ld	bc, ramEnd - ram - 1
	ld	(hl), 0
	ldir
	ld	a, 0xff
	ld	(lastCommand), a
	ld	(lastFade), a
	ld	(solo), a
	call	keyOffAll
	ld	hl, chipSetup
1:	ld	d, (hl)
	inc	hl
	ld	e, (hl)
	inc	hl
	ld	a, d
	or	a
	jr	z, 2f
	call	ymWrite
	jr	1b
2:	ei
idle:
	halt
	jr	idle

; Register and value pairs, ending with register 0.
chipSetup:
	.db	ymLfoFrequency, 0xca	; 5.5 Hz
	.db	ymLfoDepth, 0x80 | 96	; PMD: the lead's vibrato of +-15 cents (PMS 3)
	.db	ymLfoDepth, 12		; AMD: the pads' tremolo of 2 dB (AMS 1)
	.db	ymLfoWave, 2		; triangle
	.db	ymNoise, 0x80 | 30	; the hi-hat's noise, 3,579,545 / 64 Hz
	.db	ymTimerAHigh, (1024 - timerPeriod) >> 2
	.db	ymTimerALow, (1024 - timerPeriod) & 3
	.db	ymTimerControl, timerRun
	.db	0

; Writes E to YM2151 register D once the chip has taken the last write.
; Changes A only.
ymWrite:
	ld	a, (ymData)
	rlca
	jr	c, ymWrite
	ld	a, d
	ld	(ymAddress), a
	ld	a, e
	ld	(ymData), a
	ret

; ---- a tick ------------------------------------------------------------------
tick:
	ld	a, (commandLatch)
	ld	hl, lastCommand
	cp	(hl)
	jr	z, 1f
	ld	(hl), a
	and	0x7f
	call	command
1:	ld	a, (fadeLatch)
	ld	hl, lastFade
	cp	(hl)
	jr	z, 2f
	ld	(hl), a
	cpl
	srl	a
	ld	(fadeTl), a
	call	levels
2:	ld	a, (playing)
	or	a
	ret	z
	ld	ix, tracks
	ld	b, trackCount
3:	push	bc
	call	stepTrack
	pop	bc
	ld	de, trackState
	add	ix, de
	djnz	3b
	ret

; A = the command's low seven bits.
command:
	or	a
	ret	z
	cp	4
	jr	c, effect
	cp	0x10
	jr	z, musicStart
	cp	0x11
	jr	z, musicStop
	cp	0x28
	jr	z, 1f
	ret	nc
	cp	0x20
	ret	c
	and	7
	ld	(solo), a
	jr	keyOffAll		; the others fall silent, the solo waits for its next note
1:	ld	a, 0xff
	ld	(solo), a
	ret

; A = 1-3: the voice is stopped, then starts the phrase.
effect:
	dec	a
	ld	l, a
	add	a, a
	add	a, l
	ld	l, a
	ld	h, 0
	ld	de, effects
	add	hl, de
	ld	b, 3
1:	ld	a, (hl)
	ld	(okiPort), a
	inc	hl
	djnz	1b
	ret

; Per effect: the stop command for its voice, the phrase, the voice and its
; attenuation (0-8: 0 dB down to -24 dB, the data sheet's levels).
effects:
	.db	0x08, 0x80 | 1, 0x10 | 0	; shot: voice 0, 0 dB
	.db	0x10, 0x80 | 2, 0x20 | 0	; hit: voice 1, 0 dB
	.db	0x20, 0x80 | 3, 0x40 | 0	; coin: voice 2, 0 dB

musicStop:
	xor	a
	ld	(playing), a
keyOffAll:
	ld	de, ymKeyOn << 8 | 7
1:	call	ymWrite
	dec	e
	jp	p, 1b
	ret

; Every track from its first event, with its patch loaded.
musicStart:
	call	keyOffAll
	ld	ix, tracks
	ld	hl, tune + 4
	ld	bc, trackCount << 8
1:	ld	a, (hl)
	ld	(ix + tChannel), a
	inc	hl
	ld	a, (hl)
	ld	(ix + tGate), a
	inc	hl
	ld	a, (hl)
	ld	(ix + tPatch), a
	inc	hl
	ld	a, (hl)
	ld	(ix + tPatch + 1), a
	inc	hl
	ld	a, (hl)
	ld	(ix + tLoop), a
	ld	(ix + tNext), a
	inc	hl
	ld	a, (hl)
	ld	(ix + tLoop + 1), a
	ld	(ix + tNext + 1), a
	inc	hl
	ld	(ix + tWait), 1		; the first event is read in this tick
	ld	(ix + tWait + 1), 0
	ld	(ix + tGateLeft), 0
	ld	(ix + tGateLeft + 1), 0
	ld	(ix + tIndex), c
	push	bc
	push	hl
	call	loadPatch
	pop	hl
	pop	bc
	ld	de, trackState
	add	ix, de
	inc	c
	djnz	1b
	ld	a, 1
	ld	(playing), a
	ret

; ---- patches -----------------------------------------------------------------
; A patch: the connection register (outputs, feedback, connection), the
; sensitivity register (PMS, AMS), then per operator M1, M2, C1, C2 its six
; registers DT1/MUL, TL, KS/AR, AMS-EN/D1R, DT2/D2R, D1L/RR.

; IX = the track: its channel gets the patch, the carriers at the fade's level.
loadPatch:
	ld	l, (ix + tPatch)
	ld	h, (ix + tPatch + 1)
	ld	c, (ix + tChannel)
	ld	a, ymConnect
	add	a, c
	ld	d, a
	ld	e, (hl)
	inc	hl
	call	ymWrite
	ld	a, ymSensitivity
	add	a, c
	ld	d, a
	ld	e, (hl)
	inc	hl
	call	ymWrite
	ld	a, ymKeyFraction
	add	a, c
	ld	d, a
	ld	e, 0
	call	ymWrite
	ld	a, ymOperators
	add	a, c
	ld	c, a			; the operator's first register
	ld	b, 4
1:	push	bc
	ld	d, c
	ld	b, 6
2:	ld	e, (hl)
	inc	hl
	call	ymWrite
	ld	a, d
	add	a, 0x20
	ld	d, a
	djnz	2b
	pop	bc
	ld	a, c
	add	a, 8
	ld	c, a
	djnz	1b
	jr	trackLevels

; The TL of every track's operators, its carriers raised by the fade.
levels:
	ld	a, (playing)
	or	a
	ret	z
	ld	ix, tracks
	ld	b, trackCount
1:	push	bc
	call	trackLevels
	pop	bc
	ld	de, trackState
	add	ix, de
	djnz	1b
	ret

; IX = the track.
trackLevels:
	ld	l, (ix + tPatch)
	ld	h, (ix + tPatch + 1)
	ld	a, (hl)
	and	7
	ld	e, a
	ld	d, 0
	push	hl
	ld	hl, carriers
	add	hl, de
	ld	b, (hl)
	pop	hl
	inc	hl			; the first operator's TL
	inc	hl
	inc	hl
	ld	a, (ix + tChannel)
	add	a, ymTotalLevel
	ld	d, a
	ld	c, 4
1:	ld	e, (hl)
	srl	b
	jr	nc, 2f
	ld	a, (fadeTl)
	add	a, e
	cp	0x80
	jr	c, 3f
	ld	a, 0x7f
3:	ld	e, a
2:	call	ymWrite
	ld	a, d
	add	a, 8
	ld	d, a
	ld	a, l
	add	a, 6
	ld	l, a
	jr	nc, 4f
	inc	h
4:	dec	c
	jr	nz, 1b
	ret

; By connection: bit n set when operator n (M1, M2, C1, C2) is heard.
carriers:
	.db	0x08, 0x08, 0x08, 0x08, 0x0c, 0x0e, 0x0e, 0x0f

; ---- the sequencer -----------------------------------------------------------
; IX = the track: one tick of it.
stepTrack:
	ld	l, (ix + tGateLeft)
	ld	h, (ix + tGateLeft + 1)
	ld	a, h
	or	l
	jr	z, 1f
	dec	hl
	ld	(ix + tGateLeft), l
	ld	(ix + tGateLeft + 1), h
	ld	a, h
	or	l
	call	z, keyOff
1:	ld	l, (ix + tWait)
	ld	h, (ix + tWait + 1)
	dec	hl
	ld	(ix + tWait), l
	ld	(ix + tWait + 1), h
	ld	a, h
	or	l
	ret	nz
	ld	l, (ix + tNext)
	ld	h, (ix + tNext + 1)
2:	ld	a, (hl)
	cp	tuneLoop
	jr	nz, 3f
	ld	l, (ix + tLoop)
	ld	h, (ix + tLoop + 1)
	jr	2b
3:	ld	c, a			; the note, 0 for a rest
	inc	hl
	ld	b, (hl)			; its length in steps
	inc	hl
	ld	(ix + tNext), l
	ld	(ix + tNext + 1), h
	ld	l, b
	ld	h, 0
	.rept	4			; 16 ticks a step
	add	hl, hl
	.endr
	ld	(ix + tWait), l
	ld	(ix + tWait + 1), h
	ld	a, c
	or	a
	ret	z
	ld	e, (ix + tGate)
	ld	d, 0
	or	a
	sbc	hl, de
	ld	(ix + tGateLeft), l
	ld	(ix + tGateLeft + 1), h
	call	keyOff			; the note's envelope starts afresh
	ld	a, ymKeyCode
	add	a, (ix + tChannel)
	ld	d, a
	ld	b, 0
	ld	hl, noteCodes
	add	hl, bc
	ld	e, (hl)
	call	ymWrite
	ld	a, (solo)
	cp	0xff
	jr	z, 4f
	cp	(ix + tIndex)
	ret	nz
4:	ld	a, (ix + tChannel)
	or	0x78			; all four operators
	ld	e, a
	ld	d, ymKeyOn
	jp	ymWrite

keyOff:
	ld	d, ymKeyOn
	ld	e, (ix + tChannel)
	jp	ymWrite

; The YM2151's key code of each MIDI note: octave in bits 4-6, the note in
; bits 0-3 (C#, D, D# = 0-2, E, F, F# = 4-6, G, G#, A = 8-10, A#, B, C =
; 12-14), so that octave 4 runs from C#4 to C5 and 0x4A is A4, 440 Hz.
; Notes below C#0 play as C#0, above C8 as C8.
noteCodes:
	.set	n, 0
	.rept	128
	.if	n < 13
	.db	0
	.elseif	n > 108
	.db	0x7e
	.else
	.db	((n - 13) / 12) << 4 | ((n - 13) % 12 + (n - 13) % 12 / 3)
	.endif
	.set	n, n + 1
	.endr
