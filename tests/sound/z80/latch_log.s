; Logs every change of the two latches, in order, and plays the phrase a
; command below 0x80 names on voice 0 at 0 dB.
;   ram+0        the number of log entries
;   ram+0x100    the log: pairs of latch (0 command, 1 fade) and value
	.include "board.inc"
	.equ	entries, ram
	.equ	lastCommand, ram + 1
	.equ	lastFade, ram + 2
	.equ	log, ram + 0x100
	.text
	di
	ld	sp, ramEnd
	ld	a, (commandLatch)
	ld	(lastCommand), a
	ld	a, (fadeLatch)
	ld	(lastFade), a
	ld	hl, log
poll:
	ld	a, (lastCommand)
	ld	c, a
	ld	a, (commandLatch)
	cp	c
	jr	z, fade
	ld	(lastCommand), a
	ld	(hl), 0
	inc	hl
	ld	(hl), a
	inc	hl
	call	counted
	bit	7, a
	jr	nz, fade
	or	0x80			; play: the phrase, then voice 0 at 0 dB
	ld	(okiPort), a
	ld	a, 0x10
	ld	(okiPort), a
fade:
	ld	a, (lastFade)
	ld	c, a
	ld	a, (fadeLatch)
	cp	c
	jr	z, poll
	ld	(lastFade), a
	ld	(hl), 1
	inc	hl
	ld	(hl), a
	inc	hl
	call	counted
	jr	poll

counted:
	push	af
	ld	a, (entries)
	inc	a
	ld	(entries), a
	pop	af
	ret
