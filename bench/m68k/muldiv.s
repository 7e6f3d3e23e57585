| MULU, MULS and DIVU arithmetic in a counted loop.
	.include "vectors.inc"
	move.l	#123456,%d5
round:
	move.w	#999,%d7
	moveq	#1,%d0
step:
	move.w	%d7,%d1
	mulu	#37,%d1
	divu	#13,%d1
	add.w	%d1,%d0
	move.l	%d5,%d2
	divu	#1000,%d2
	muls	#-3,%d2
	add.l	%d2,%d0
	dbra	%d7,step
	move.l	%d0,0xff0000
	bra.s	round
