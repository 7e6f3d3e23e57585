| Insertion sort of 256 pseudo-random words in RAM, refilled every round.
	.include "vectors.inc"
	move.w	#12345,%d1
round:
	lea	0xff0000,%a0
	move.w	#255,%d0
fill:
	mulu	#25173,%d1
	add.w	#13849,%d1
	move.w	%d1,(%a0)+
	dbra	%d0,fill
	lea	0xff0000,%a0
	moveq	#1,%d0
outer:
	move.w	%d0,%d2
	add.w	%d2,%d2
	move.w	(%a0,%d2.w),%d3
	move.w	%d0,%d4
inner:
	subq.w	#1,%d4
	bmi.s	place
	move.w	%d4,%d2
	add.w	%d2,%d2
	move.w	(%a0,%d2.w),%d5
	cmp.w	%d3,%d5
	bls.s	place
	move.w	%d5,2(%a0,%d2.w)
	bra.s	inner
place:
	move.w	%d4,%d2
	add.w	%d2,%d2
	move.w	%d3,2(%a0,%d2.w)
	addq.w	#1,%d0
	cmp.w	#256,%d0
	bcs.s	outer
	bra.s	round
