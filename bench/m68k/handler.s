| Word writes through a memory handler (256 words at 0x800000 per round).
	.include "vectors.inc"
round:
	lea	0x800000,%a0
	move.w	#255,%d0
write:
	move.w	%d0,(%a0)+
	dbra	%d0,write
	bra.s	round
