| Bitwise CRC-32 (reflected, polynomial 0xEDB88320) of the first 1 KiB of
| program memory, one shift per bit; the result goes to RAM.
	.include "vectors.inc"
	move.l	#0xedb88320,%d4
round:
	lea	0,%a0
	move.w	#1023,%d3
	moveq	#-1,%d0
byte:
	moveq	#0,%d1
	move.b	(%a0)+,%d1
	eor.l	%d1,%d0
	moveq	#7,%d2
bit:
	lsr.l	#1,%d0
	bcc.s	nox
	eor.l	%d4,%d0
nox:
	dbra	%d2,bit
	dbra	%d3,byte
	not.l	%d0
	move.l	%d0,0xff0000
	bra.s	round
