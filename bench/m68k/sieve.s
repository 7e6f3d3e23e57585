| Sieve of Eratosthenes over 8192 flag bytes in RAM, repeated forever.
	.include "vectors.inc"
	lea	0xff0000,%a5
round:
	move.l	%a5,%a0
	move.w	#8191,%d0
fill:
	move.b	#1,(%a0)+
	dbra	%d0,fill
	moveq	#2,%d1
outer:
	tst.b	(%a5,%d1.w)
	beq.s	next
	move.w	%d1,%d2
	add.w	%d1,%d2
mark:
	cmp.w	#8192,%d2
	bcc.s	next
	clr.b	(%a5,%d2.w)
	add.w	%d1,%d2
	bra.s	mark
next:
	addq.w	#1,%d1
	cmp.w	#8192,%d1
	bcs.s	outer
	bra.s	round
