| A 68000 program for the sound tests: after three vertical blanks it writes
| the sound latches four times, 20,000 cycles apart (about 9,000 Z80
| T-states), then once more to an even byte address, which no latch takes.
| Its level-2 handler counts frames in the long word at 0xFF0000.
	.text
	.long	0x00fffff0		| initial stack pointer
	.long	start			| initial program counter
	.org	0x68
	.long	vblank			| level-2 autovector
	.org	0x100
start:
	move.w	#0x2000, %sr
wait:
	cmp.l	#3, 0xff0000
	blt.s	wait
	move.b	#0x01, 0x800181		| command 1: the Z80 plays phrase 1
	bsr.s	delay
	move.b	#0x40, 0x800189		| fade
	bsr.s	delay
	move.w	#0x1221, 0x800180	| a word write: its low byte, 0x21
	bsr.s	delay
	move.b	#0x22, 0x800181
	bsr.s	delay
	move.b	#0x77, 0x800180		| the high byte of the word: no latch
done:
	bra.s	done
delay:
	move.w	#2000, %d0
1:	dbra	%d0, 1b
	rts
vblank:
	addq.l	#1, 0xff0000
	rte
